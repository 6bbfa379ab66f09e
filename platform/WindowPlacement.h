// SPDX-FileCopyrightText: 2026 Glimmet developers
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <QList>
#include <QMargins>

class QDialog;
class QWidget;

// Where the game's small windows appear. The message box, the name dialog and the error box are
// centred: on the screen where the program places its own windows (X11, and the tests' offscreen
// platform), over the main window where it cannot. A Wayland compositor places every top-level
// window by its own rules and ignores where a program asks for, so there these windows are shown
// inside the main window instead, centred on it and above everything in it, as "hosted" windows:
// each draws its own frame, and keys typed into it are its own, not the main window's.
namespace WindowPlacement {

// True where a program places its top-level windows itself.
bool programPlacesWindows();

// The margins between a top-level window and its frame: none until a window manager has framed
// it, which it does only after the window is shown.
QMargins frameMargins(const QWidget* window);

// Centres a top-level window on its screen, frame and all: at once by the window alone, as no
// frame is known yet, and once more when a window manager frames the shown window (it puts the
// frame's corner where the window was asked to be, so the frame would hang low by its title
// bar). That is done once: where the player moves the window afterwards, it stays. Without a
// window manager there is no frame and the first place stays; where the program cannot place
// its windows the compositor places it.
void centreOnScreen(QWidget* window);

// The window the hosted windows appear over: the main window while it is shown.
void setMainWindow(QWidget* window);
QWidget* mainWindow();

// Whether windows are hosted inside the main window now: where the program cannot place its
// windows, and once the main window is shown.
bool hosting();

// Marks a widget inside the main window as a window of its own (the hosted message box).
void markAsWindow(QWidget* widget);
// The window a widget belongs to: the hosted window around it, or its top-level window.
QWidget* windowOf(QWidget* widget);

// Shows a dialog modally where it belongs and returns its result: as its own window where the
// program places windows (or before the main window is shown), else hosted over the main window,
// with a frame that carries its caption, taking all the input of the main window until it
// closes.
int exec(QDialog& dialog);
// The dialogs shown by exec that have not returned yet, the innermost last.
QList<QDialog*> runningDialogs();
// From now on exec shows nothing and answers every dialog as confirmed at once: the program is
// ending (a termination signal), and a dialog that opened now would keep it alive for good.
void answerDialogsAtOnce();

}  // namespace WindowPlacement
