// SPDX-FileCopyrightText: 2026 Glimmet developers
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <QSize>

class QWidget;
class WindowTitleBar;

// The frame of a main window of fixed size.
namespace WindowFrame {

// Where the program places its windows, the window manager's frame, with minimise and close and
// no maximise button. Where it cannot (Qt's own frame under Wayland always has a maximise button),
// a frame of the window's own: a raised edge and the game's title bar, with `content` moved below
// it. A widget that is not a window just gets the size. Returns the title bar drawn, if any.
WindowTitleBar* fit(QWidget& window, QWidget& content, QSize size);

// Draws the raised edge of a window that has a frame of its own.
void paintEdge(QWidget& window);

}  // namespace WindowFrame
