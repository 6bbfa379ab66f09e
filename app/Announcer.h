// SPDX-FileCopyrightText: 2026 Glimmet developers
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <QWidget>

// Tells a screen reader something without moving the keyboard focus: the key set-up's prompts,
// the start and the end of a game, the points a landing scored, the music switched. A screen
// reader speaks what the focused control says and what a notification says as it appears; the
// game's messages must not take the focus (the keys belong to the main window's key handler), so
// they go out as notifications: an invisible, unfocusable child of the main window whose
// accessible role is a notification, named by the text and shown anew for each one. Every
// AT-SPI bridge of Qt 6 reports the role and the showing (Qt 6.4 and 6.8 alike), and Orca speaks
// a notification that starts showing whatever has the focus.
//
// Costs nothing without assistive technology: the text is kept, no event is sent.
class Announcer : public QWidget {
    Q_OBJECT

public:
    explicit Announcer(QWidget* window);

    void announce(const QString& text);

signals:
    // Each text as it goes out, whether or not a screen reader listens.
    void announced(const QString& text);
};
