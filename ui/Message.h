// SPDX-FileCopyrightText: 2026 Glimmet developers
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

class QEventLoop;

namespace Ui {
class TMessageForm;
}

// The small box with two centred lines that carries all the game's short messages: the
// farewell, the game-over and record messages and the prompts of the key set-up. It has no title
// bar, stays on top and takes the keyboard focus when shown, so keys pressed while it is up
// reach the main window only after a click on it. There is one, MessageForm, created by the
// program right after the main window and kept for the whole run; ShowInfo and HideInfo drive it.
//
// Where the program cannot place its windows (Wayland), the box is made inside the main window
// (the host) instead of as a window of its own, centred on it and above everything in it; it
// keeps the rules of a window there: it takes the focus when shown, keys typed while it has it
// are its own, and it gives the focus back to the control that had it.
class TMessageForm : public QWidget {
    Q_OBJECT
    // Read by the accessibility layer, which knows the box by its class name only.
    Q_PROPERTY(QString spokenText READ spokenText)

public:
    explicit TMessageForm(QWidget* host = nullptr);
    ~TMessageForm() override;

    void setLines(const QString& upper, const QString& lower);
    QString upperLine() const;
    QString lowerLine() const;
    // What the box says, as assistive technology reads it: the lines that are not empty, one
    // after the other.
    QString spokenText() const;
    // Whether a text fits on one of the two lines, which are fixed and never wrap: in the lines'
    // own letters (16 pixels) or, too long for those, in smaller ones down to 9 pixels.
    bool lineFits(const QString& text) const;
    // The size of the letters the upper (0) or lower (1) line is shown in now.
    int linePixels(int line) const;

    // Shown inside the main window rather than as a window of its own.
    bool hosted() const;
    // Whether the keyboard focus is the box's.
    bool holdsFocus() const;
    // Takes the focus, as a window does when it appears.
    void takeFocus();
    // Gives the focus back to the main window and there to the control that had it.
    void giveFocusBack(QWidget* mainWindow);

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    std::unique_ptr<Ui::TMessageForm> ui;
    QPointer<QWidget> focusBefore;  // hosted: the control that had the focus before the box
};

// The one message box; null until the program creates it. Its destructor clears it.
extern TMessageForm* MessageForm;

// Shows the two lines on the message box without making it modal, brings it to the front, gives
// it the keyboard focus and paints it at once. An empty text leaves its line blank. When the box
// is already up, the texts are replaced.
void ShowInfo(const QString& upper, const QString& lower);
// Hides the message box; the lines keep their texts until the next ShowInfo.
void HideInfo();

// Returns after ms milliseconds (at once for ms <= 0). Events go on being handled meanwhile, so
// timers, keys and clicks run inside it, including another Delay. It sleeps in a local event
// loop ended by a precise timer; when the application is quitting (Qt refuses to run event
// loops then) it still waits its full time, sleeping until the next event or the timer.
void Delay(int ms);
// Ends every Delay running now: each returns as soon as its loop is left. For a program whose
// window has closed for good, so that no wait it was nested in keeps it alive; later calls of
// Delay wait as usual.
void EndDelays();

// A sleeping wait for something a handler does, such as a key reaching the main window's key
// handler during the key set-up. The waiting code runs
//     wait.waitUntil([&] { return KeySeen; });
// and the handler that sets the flag calls wait.wake(). Both waits handle events while they
// sleep, and they nest: a wait may start inside another (a second key set-up started from inside
// the first). wake() ends the sleep of every wait running on the object; each waitUntil then
// looks at its condition again, the innermost first, exactly as if all of them had been checking
// the flag all along. wait() is the plain form: it returns after the next wake(), or at once when
// a wake() came while no wait was running (that wake is then used up).
//
// Nothing but wake() ends a wait, also not a quitting application: whoever closes the program
// while a wait runs must make the condition true (or the waiting code must check its own
// "closed" flag in the condition) and call wake().
class EventWait {
public:
    EventWait() = default;
    EventWait(const EventWait&) = delete;
    EventWait& operator=(const EventWait&) = delete;

    void wait();
    void waitUntil(const std::function<bool()>& done);
    void wake();

    // How many waits are running on this object (nested ones count each).
    int waiting() const { return int(loops.size()); }

private:
    void sleepUntilWoken();

    std::vector<QEventLoop*> loops;
    unsigned wakes = 0;  // counts wake() calls, to tell a wake from a loop ended otherwise
    bool pending = false;
};
