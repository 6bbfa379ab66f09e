// SPDX-FileCopyrightText: 2026 Glimmet developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include "ui/Message.h"

#include "platform/WindowPlacement.h"
#include "ui_Message.h"

#include <qdrawutil.h>
#include <QAccessible>
#include <QApplication>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QFontMetrics>
#include <QPainter>
#include <QScreen>
#include <QShowEvent>
#include <QTimer>

#include <algorithm>
#include <utility>
#include <vector>

TMessageForm* MessageForm = nullptr;

namespace {

void setBackground(QWidget* widget, const QColor& colour)
{
    QPalette pal = widget->palette();
    pal.setColor(QPalette::Window, colour);
    widget->setPalette(pal);
    widget->setAutoFillBackground(true);
}

// The lines' letters, and the smallest they may shrink to for a line that is too long for them.
constexpr int kLinePixels = 16;
constexpr int kSmallestLinePixels = 9;

// The width a line takes: the shadow lies one pixel right of the letters.
int lineWidth(const QString& text, int pixels)
{
    return QFontMetrics(GameFont(pixels, true)).horizontalAdvance(text) + 1;
}

// The largest size from the lines' own down to the smallest at which the text fits the width;
// the smallest when it fits at none.
int fittingPixels(const QString& text, int width)
{
    int pixels = kLinePixels;
    while (pixels > kSmallestLinePixels && lineWidth(text, pixels) > width)
        --pixels;
    return pixels;
}

// Milliseconds left until the deadline, rounded up so a timer never ends a wait early.
qint64 millisecondsLeft(const QDeadlineTimer& deadline)
{
    const qint64 ns = deadline.remainingTimeNSecs();
    return ns <= 0 ? 0 : (ns + 999'999) / 1'000'000;
}

}  // namespace

TMessageForm::TMessageForm(QWidget* host)
    : QWidget(host,
              host ? Qt::Widget : Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      ui(std::make_unique<Ui::TMessageForm>())
{
    ui->setupUi(this);
    if (host) {
        WindowPlacement::markAsWindow(this);
        hide();
    }
    setFixedSize(351, 83);
    setBackground(this, QColor(192, 192, 192));        // clSilver
    setBackground(ui->Panel1, QColor(255, 255, 225));  // clInfoBk
    for (TLabel3D* label : {ui->Label1, ui->Label2}) {
        label->setFont(GameFont(kLinePixels, true));
        label->setTextColour(Qt::black);  // clWindowText
    }
    if (!MessageForm)
        MessageForm = this;
}

TMessageForm::~TMessageForm()
{
    if (MessageForm == this)
        MessageForm = nullptr;
}

void TMessageForm::setLines(const QString& upper, const QString& lower)
{
    const QString before = spokenText();
    // A line too long for its letters is set in smaller ones (the name and the score of a record
    // stay whole), on the same baseline; a line that fits keeps them.
    const int normalAscent = QFontMetrics(GameFont(kLinePixels, true)).ascent();
    for (auto [label, text] : {std::pair{ui->Label1, upper}, std::pair{ui->Label2, lower}}) {
        const QFont font = GameFont(fittingPixels(text, label->width()), true);
        label->setFont(font);
        label->setContentsMargins(0, normalAscent - QFontMetrics(font).ascent(), 0, 0);
        label->setText(text);
    }
    // The box is named by what it says: a new message while it stays up (the next prompt of the
    // key set-up) is news for a screen reader too, not only the box appearing.
    if (spokenText() != before) {
        QAccessibleEvent changed(this, QAccessible::NameChanged);
        QAccessible::updateAccessibility(&changed);
    }
}

QString TMessageForm::spokenText() const
{
    QStringList lines;
    for (QString line : {upperLine(), lowerLine()}) {
        // The dots between the record's holder and score are a pause, not words to read.
        line.replace(QStringLiteral(" ... "), QStringLiteral(", "));
        line.replace(QStringLiteral(": , "), QStringLiteral(": "));  // a record without holder
        if (!line.isEmpty())
            lines << line;
    }
    return lines.join(QLatin1Char('\n'));
}

QString TMessageForm::upperLine() const
{
    return ui->Label1->text();
}

QString TMessageForm::lowerLine() const
{
    return ui->Label2->text();
}

bool TMessageForm::lineFits(const QString& text) const
{
    return lineWidth(text, kSmallestLinePixels) <= ui->Label2->width();
}

int TMessageForm::linePixels(int line) const
{
    return (line == 0 ? ui->Label1 : ui->Label2)->font().pixelSize();
}

bool TMessageForm::hosted() const
{
    return !isWindow();
}

void TMessageForm::showEvent(QShowEvent* event)
{
    // Centred each time it appears: on the screen, since there may be no window manager to place
    // it, or on the main window it is shown in.
    if (!event->spontaneous()) {
        if (hosted())
            move((parentWidget()->width() - width()) / 2,
                 (parentWidget()->height() - height()) / 2);
        else if (const QScreen* where = screen())
            move(where->availableGeometry().center() - frameGeometry().center() + pos());
    }
    QWidget::showEvent(event);
}

bool TMessageForm::holdsFocus() const
{
    const QWidget* focus = QApplication::focusWidget();
    if (!hosted())
        return isActiveWindow();
    return focus && (focus == this || isAncestorOf(focus));
}

void TMessageForm::takeFocus()
{
    if (!hosted()) {
        activateWindow();
        return;
    }
    QWidget* focus = QApplication::focusWidget();
    if (focus && focus != this && !isAncestorOf(focus) && focus->window() == window())
        focusBefore = focus;
    setFocus(Qt::ActiveWindowFocusReason);
}

void TMessageForm::giveFocusBack(QWidget* mainWindow)
{
    if (!hosted()) {
        // Activating the window gives the focus back to the control that had it.
        mainWindow->activateWindow();
        if (!mainWindow->focusWidget())
            mainWindow->setFocus();
        return;
    }
    if (focusBefore && focusBefore->isVisible() && focusBefore->isEnabled())
        focusBefore->setFocus(Qt::ActiveWindowFocusReason);
    else
        mainWindow->setFocus(Qt::ActiveWindowFocusReason);
}

void TMessageForm::paintEvent(QPaintEvent*)
{
    // Without a title bar the box has no frame of its own either; a raised edge in its margin
    // keeps it from melting into the silver window behind it.
    QPainter painter(this);
    qDrawWinPanel(&painter, rect(), palette(), false);
}

void ShowInfo(const QString& upper, const QString& lower)
{
    if (!MessageForm)
        return;
    MessageForm->setLines(upper, lower);
    MessageForm->show();
    MessageForm->raise();
    MessageForm->takeFocus();
    MessageForm->repaint();
}

void HideInfo()
{
    if (!MessageForm || !MessageForm->isVisible())
        return;
    // Shown inside the main window, the box gives the focus back as its own window would when
    // it closes: to the control that had it.
    const bool hadFocus = MessageForm->hosted() && MessageForm->holdsFocus();
    MessageForm->hide();
    if (hadFocus)
        MessageForm->giveFocusBack(MessageForm->window());
}

namespace {

// The Delays running now, innermost last.
struct RunningDelay {
    QEventLoop* loop;
    QTimer* timer;
    bool ended;
};
std::vector<RunningDelay*> runningDelays;

}  // namespace

void Delay(int ms)
{
    if (ms <= 0)
        return;
    const QDeadlineTimer deadline(ms, Qt::PreciseTimer);
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    timer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    RunningDelay running{&loop, &timer, false};
    runningDelays.push_back(&running);
    struct Leave {
        RunningDelay* running;
        ~Leave() { std::erase(runningDelays, running); }
    } leave{&running};
    for (qint64 left = ms; left > 0 && !running.ended; left = millisecondsLeft(deadline)) {
        timer.start(std::chrono::milliseconds(left));
        loop.exec();
        // The loop ended before the timer only when the application is quitting, and from then
        // on Qt ends every event loop at once. Keep waiting the full time, sleeping until the
        // next event or the timer.
        while (timer.isActive() && !running.ended)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
}

void EndDelays()
{
    for (RunningDelay* running : runningDelays) {
        running->ended = true;
        running->timer->stop();
        running->loop->quit();
    }
}

void EventWait::wait()
{
    if (pending) {
        pending = false;
        return;
    }
    sleepUntilWoken();
}

void EventWait::waitUntil(const std::function<bool()>& done)
{
    while (!done())
        sleepUntilWoken();
}

void EventWait::wake()
{
    ++wakes;
    if (loops.empty())
        pending = true;
    for (QEventLoop* loop : loops)
        loop->quit();
}

void EventWait::sleepUntilWoken()
{
    struct Running {
        std::vector<QEventLoop*>& loops;
        QEventLoop* loop;
        ~Running() { loops.erase(std::find(loops.begin(), loops.end(), loop)); }
    };
    const unsigned before = wakes;
    QEventLoop loop;
    loops.push_back(&loop);
    const Running running{loops, &loop};
    loop.exec();
    // As in Delay: a quitting application ends the loop without a wake.
    while (wakes == before)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}
