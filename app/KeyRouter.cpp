// SPDX-FileCopyrightText: 2026 Glimmet developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include "app/KeyRouter.h"

#include "app/ColourSymbols.h"
#include "app/GamePageView.h"
#include "game/GameEngine.h"
#include "platform/KeyMap.h"
#include "platform/WindowPlacement.h"
#include "ui/Message.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QPushButton>
#include <QRadioButton>

namespace {

// Whether the message box is up (the key set-up, the end of a game, the farewell).
bool overlayVisible()
{
    return MessageForm && MessageForm->isVisible();
}

}  // namespace

bool KeyRouter::keyPress(QObject* watched, QKeyEvent& event)
{
    if (forwardingText)
        return false;
    // Only keys typed into this window, at their first delivery (not again as they propagate
    // to the parents of the focused control).
    QWidget* target = QApplication::focusWidget();
    if (!target || target->window() != &window)
        target = &window;
    if (watched != target)
        return false;
    // A key typed into a window shown inside this one (the message box, a dialog) is that
    // window's, as it would be where they are windows of their own.
    if (WindowPlacement::windowOf(target) != &window)
        return false;
    const int key = event.key();
    if (key == Qt::Key_Tab || key == Qt::Key_Backtab) {
        // Focus navigation, a group of radio buttons at a time: into a group it lands on the
        // checked button, out of one it leaves the group (the arrows move inside it).
        const bool back = key == Qt::Key_Backtab || event.modifiers().testFlag(Qt::ShiftModifier);
        if (QWidget* next = nextTabStop(target, back)) {
            next->setFocus(back ? Qt::BacktabFocusReason : Qt::TabFocusReason);
            return true;
        }
        return false;
    }
    const int code = KeyMap::virtualKey(event);
    // The picture buttons and the music switch take the focus for the keyboard's sake only: while
    // the message box is up (the key set-up above all) a key typed there is recorded and nothing
    // more, as if the focus were on the window itself.
    if (overlayVisible() && view.isKeyboardStop(target)) {
        view.FormKeyDown(code);
        return true;
    }
    // The arrows of the main block (not the keypad's, which are the default controls) move
    // between the radio buttons and boxes that hold the focus, before the key handler sees
    // them; a spin box takes its arrows itself.
    const bool arrow = code >= 0x25 && code <= 0x28;
    if (arrow && qobject_cast<QAbstractButton*>(target))
        return false;
    if (key == Qt::Key_Escape && view.gamePageShown() &&
        (event.modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        view.gamePage().endButton->click();  // the window's cancel button
        return true;
    }
    const bool onSettingsPage = !view.gamePageShown();
    if (!view.FormKeyDown(code))
        return false;
    if (!onSettingsPage && code == kNextPieceKey && !event.isAutoRepeat() && !isControlKey(code)) {
        // A blind player asks what comes next.
        view.announce(nextPieceText());
        return true;
    }
    QWidget* focus = QApplication::focusWidget();
    if (!onSettingsPage || !focus || WindowPlacement::windowOf(focus) != &window)
        return true;
    if (view.KeyboardCommand(event, code, focus))
        return true;
    forwardCharacter(event, code, focus);
    return true;
}

namespace {

// The radio buttons that exclude one another with this one: its siblings.
QList<QRadioButton*> radioGroupOf(QWidget* widget)
{
    auto* radio = qobject_cast<QRadioButton*>(widget);
    if (!radio || !radio->autoExclusive() || !radio->parentWidget())
        return {};
    return radio->parentWidget()->findChildren<QRadioButton*>(Qt::FindDirectChildrenOnly);
}

}  // namespace

QWidget* KeyRouter::nextTabStop(QWidget* from, bool back) const
{
    const QList<QRadioButton*> leaving = radioGroupOf(from);
    QWidget* widget = from;
    for (int steps = 0; steps < 500; ++steps) {
        widget = back ? widget->previousInFocusChain() : widget->nextInFocusChain();
        if (!widget || widget == from)
            return nullptr;
        const bool stop = widget->window() == &window && widget->isVisible() &&
                          widget->isEnabled() && (widget->focusPolicy() & Qt::TabFocus) &&
                          !widget->focusProxy() && WindowPlacement::windowOf(widget) == &window;
        if (!stop || leaving.contains(widget))
            continue;
        for (QRadioButton* item : radioGroupOf(widget))
            if (item->isChecked() && item->isEnabled())
                return item;
        return widget;
    }
    return nullptr;
}

bool KeyRouter::isControlKey(int code) const
{
    for (const int key : {settings.KeyLeft, settings.KeyRight, settings.KeyColorCycle,
                          settings.KeyDrop, settings.KeyRotate})
        if (key == code)
            return true;
    return false;
}

QString KeyRouter::nextPieceText() const
{
    static const char* const names[ColourSymbols::Count] = {
        QT_TRANSLATE_NOOP("TMainForm", "žlutá"),   QT_TRANSLATE_NOOP("TMainForm", "tyrkysová"),
        QT_TRANSLATE_NOOP("TMainForm", "červená"), QT_TRANSLATE_NOOP("TMainForm", "fialová"),
        QT_TRANSLATE_NOOP("TMainForm", "bílá"),    QT_TRANSLATE_NOOP("TMainForm", "zelená"),
        QT_TRANSLATE_NOOP("TMainForm", "růžová"),  QT_TRANSLATE_NOOP("TMainForm", "modrá"),
        QT_TRANSLATE_NOOP("TMainForm", "černá"),   QT_TRANSLATE_NOOP("TMainForm", "šedá")};
    // The cells in reading order: a classic piece from the top down.
    QStringList colours;
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column) {
            const int colour = engine.NextPiece[column * 4 + row];
            if (colour >= 0 && colour < ColourSymbols::Count)
                colours << QCoreApplication::translate("TMainForm", names[colour]);
        }
    return QCoreApplication::translate("TMainForm", "Další kostka: %1")
        .arg(colours.join(QStringLiteral(", ")));
}

void KeyRouter::forwardCharacter(const QKeyEvent& key, int code, QWidget* focus)
{
    // The key handler consumed the key: the focused control gets no key-down for it, only the
    // character it types. Those are the printable characters, Backspace, and the control
    // characters of Ctrl+C, Ctrl+V, Ctrl+X and Ctrl+Z, which an edit field takes as copy, paste,
    // cut and undo. The arrows, Delete, Home, End and the page keys type nothing, so they do
    // nothing there (the spin box's own buttons still step it with the mouse).
    const Qt::KeyboardModifiers held = key.modifiers() & (Qt::ShiftModifier | Qt::ControlModifier |
                                                          Qt::AltModifier | Qt::MetaModifier);
    const bool control = held & Qt::ControlModifier;
    const bool alt = held & (Qt::AltModifier | Qt::MetaModifier);
    int sent = 0;
    QString text;
    Qt::KeyboardModifiers modifiers = Qt::NoModifier;
    if (code == 0x08 && !control && !alt) {
        sent = Qt::Key_Backspace;
    } else if (control && !alt && (code == 'C' || code == 'V' || code == 'X' || code == 'Z')) {
        sent = Qt::Key_A + (code - 'A');
        modifiers = Qt::ControlModifier;
    } else if (!control && !alt && !key.text().isEmpty() && key.text().front().isPrint()) {
        text = key.text();
        modifiers = key.modifiers() & Qt::ShiftModifier;
    } else {
        return;
    }
    forwardingText = true;
    QKeyEvent typed(QEvent::KeyPress, sent, modifiers, text, key.isAutoRepeat(),
                    ushort(key.count()));
    QApplication::sendEvent(focus, &typed);
    forwardingText = false;
}

void KeyRouter::gamepadPress(GamepadAction action)
{
    // A pad plays while the game has the keyboard: its window or its message box is the active
    // window (while the box shows, the key handler only records a key), no dialog is up in or
    // over them, and no other program is in front.
    const QWidget* active = QApplication::activeWindow();
    QWidget* focus = QApplication::focusWidget();
    const QWidget* focusWindow = focus ? WindowPlacement::windowOf(focus) : nullptr;
    if ((active != &window && active != MessageForm) || QApplication::activeModalWidget() ||
        (focusWindow && focusWindow != &window && focusWindow != MessageForm))
        return;
    int key = 0;
    switch (action) {
    case GamepadAction::Left: key = settings.KeyLeft; break;
    case GamepadAction::Right: key = settings.KeyRight; break;
    case GamepadAction::Drop: key = settings.KeyDrop; break;
    case GamepadAction::ColourCycle: key = settings.KeyColorCycle; break;
    case GamepadAction::Rotate: key = settings.KeyRotate; break;
    case GamepadAction::Start:
        if (!view.gamePageShown()) {
            key = GamePageView::ReturnKey;
        } else if (view.gamePage().pauseButton->isEnabled() && !overlayVisible()) {
            view.gamePage().pauseButton->click();  // "Pausa"
            return;
        } else {
            // A paused game resumes on any key; under a message the key is only recorded.
            key = kPauseKey;
        }
        break;
    case GamepadAction::Back:
        // Escape in a game, which is the window's cancel button as it is from the keyboard; on
        // the settings page nothing, so that a pad never ends the program.
        if (view.gamePageShown())
            view.gamePage().endButton->click();
        return;
    }
    view.FormKeyDown(key);
}
