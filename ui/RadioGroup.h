// SPDX-FileCopyrightText: 2026 Glimmet developers
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <QGroupBox>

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
