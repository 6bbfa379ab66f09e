#pragma once

#include <QList>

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

}  // namespace WindowPlacement
