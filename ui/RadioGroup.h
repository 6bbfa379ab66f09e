// SPDX-FileCopyrightText: 2026 Glimmet developers
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <QGroupBox>
#include <QImage>
#include <QString>

// A captioned frame around a group of radio buttons, drawn as the game's classic controls are:
// an etched line whose top edge runs through the middle of the caption, which interrupts it a
// few pixels in from the left. (Qt's own styles put the caption above the frame, whose top line
// then crosses the items laid out for the classic frame.) Everything else, the caption's
// mnemonic included, is the group box's.
class TRadioGroup : public QGroupBox {
    Q_OBJECT
public:
    explicit TRadioGroup(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

// Fusion, Qt's style on most desktops, draws a group box's frame from a picture of its own, which
// Qt 6.4 reads in a way that loads every image plug-in Qt has (see RadioGroup.cpp). The
// uncaptioned group files the picture, read as the PNG it is, where the style looks for it first,
// before its first paint; a program that has it decoded already (beside its start-up) files it
// earlier with that picture. Filed once; later calls do nothing.
const QString& groupFramePicturePath();
void fileGroupFramePicture(const QImage& decoded = {});

// A frame around a group of radio buttons that shows no caption: its title is there for a screen
// reader, which names the group with the button the focus lands on, and is never drawn.
class TUncaptionedGroup : public QGroupBox {
    Q_OBJECT
public:
    explicit TUncaptionedGroup(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // Never shown: the frame is drawn as for it, since a style may ask the widget itself
    // whether it has a title (Fusion's frame leaves room for one then).
    QGroupBox* untitled;
};
