// SPDX-FileCopyrightText: 2026 Glimmet developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include "platform/WindowPlacement.h"

#include "platform/WindowTitleBar.h"

#include <qdrawutil.h>
#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScreen>

#include <algorithm>

namespace {

QPointer<QWidget> theMainWindow;
const char* const kHostedWindow = "glimmetHostedWindow";

// The frame of a dialog shown inside the main window: a raised edge and a title bar with the
// dialog's caption, centred on the main window. It follows the dialog's size and caption.
class HostedFrame : public QWidget {
public:
    static constexpr int kEdge = 3;

    HostedFrame(QWidget* host, QDialog& dialog)
        : QWidget(host),
          dialog(dialog),
          bar(new WindowTitleBar(WindowTitleBar::Buttons::None, this))
    {
        WindowPlacement::markAsWindow(this);
        setAutoFillBackground(true);
        bar->setTitle(dialog.windowTitle());
        bar->move(kEdge, kEdge);
        // The control the dialog gave the focus to, which moving it into the frame forgets.
        chosen = dialog.focusWidget();
        dialog.setParent(this, Qt::Widget);
        dialog.move(kEdge, kEdge + WindowTitleBar::kHeight);
        dialog.installEventFilter(this);
        fit();
    }

    ~HostedFrame() override
    {
        dialog.removeEventFilter(this);
        // The dialog belongs to whoever made it: it leaves the frame before the frame goes.
        dialog.hide();
        dialog.setParent(nullptr, Qt::Dialog);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == &dialog) {
            if (event->type() == QEvent::Resize || event->type() == QEvent::LayoutRequest)
                fit();
            else if (event->type() == QEvent::Show)
                QMetaObject::invokeMethod(
                    this, [this] { focusInside(); }, Qt::QueuedConnection);
            else if (event->type() == QEvent::WindowTitleChange)
                bar->setTitle(dialog.windowTitle());
        }
        return false;
    }

    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        qDrawWinPanel(&painter, rect(), palette(), false);
    }

private:
    // A dialog shown as a window gets the keyboard; shown inside the main window it takes it:
    // to the control it chose, or its default button, or its first control.
    void focusInside()
    {
        QWidget* target = chosen ? chosen.data() : dialog.focusWidget();
        if (!target || !dialog.isAncestorOf(target)) {
            target = nullptr;
            for (QPushButton* button : dialog.findChildren<QPushButton*>())
                if (button->isDefault() && button->isVisible())
                    target = button;
        }
        if (!target) {
            for (QWidget* w = dialog.nextInFocusChain(); w && w != &dialog;
                 w = w->nextInFocusChain())
                if (dialog.isAncestorOf(w) && w->isVisible() && w->isEnabled() &&
                    (w->focusPolicy() & Qt::TabFocus)) {
                    target = w;
                    break;
                }
        }
        (target ? target : static_cast<QWidget*>(&dialog))->setFocus(Qt::ActiveWindowFocusReason);
    }

    void fit()
    {
        const QSize inside = dialog.size();
        resize(inside.width() + 2 * kEdge, inside.height() + WindowTitleBar::kHeight + 2 * kEdge);
        bar->resize(inside.width(), WindowTitleBar::kHeight);
        const QWidget* host = parentWidget();
        move(std::max(0, (host->width() - width()) / 2),
             std::max(0, (host->height() - height()) / 2));
    }

    QDialog& dialog;
    WindowTitleBar* bar;
    QPointer<QWidget> chosen;
};

// While a hosted dialog is open it takes all the input of the window it is shown in, as a modal
// window would: clicks, wheels and keys aimed at anything else in that window are dropped, and
// the focus is kept inside the dialog.
class HostedModality : public QObject {
public:
    HostedModality(QWidget* host, QWidget* frame, QDialog& dialog)
        : host(host),
          frame(frame),
          dialog(dialog)
    {
        qApp->installEventFilter(this);
    }
    ~HostedModality() override { qApp->removeEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* widget = qobject_cast<QWidget*>(watched);
        if (!widget || !host || widget->window() != host->window() || frame->isAncestorOf(widget) ||
            widget == frame)
            return false;
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::Wheel:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::ShortcutOverride:
        case QEvent::ContextMenu: return true;
        case QEvent::FocusIn: {
            // Tab walks the whole window's chain: bring the focus back into the dialog.
            QWidget* inside = dialog.focusWidget() ? dialog.focusWidget() : &dialog;
            QMetaObject::invokeMethod(
                inside, [inside] { inside->setFocus(Qt::TabFocusReason); }, Qt::QueuedConnection);
            return false;
        }
        default: return false;
        }
    }

private:
    QPointer<QWidget> host;
    QWidget* frame;
    QDialog& dialog;
};

// Moves a top-level window so that its frame, as far as it is known, sits in the middle of the
// available area of its screen. A window larger than that area (a large scale factor on a small
// screen) keeps its top-left corner on the screen instead, so that its title bar and the
// controls at its top and left stay within reach; where it fits one way, it is centred that way.
void centreByFrame(QWidget* window)
{
    const QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    QPoint corner = area.center() - QRect(QPoint(), window->frameGeometry().size()).center();
    corner.setX(std::max(corner.x(), area.left()));
    corner.setY(std::max(corner.y(), area.top()));
    // move() places the frame's corner once the frame is known, the window's before.
    window->move(corner);
}

// Watches a shown window until a window manager has framed it, centres it by its frame then and
// goes. The frame's margins come with one of these events, after the window is shown.
class CentreWhenFramed : public QObject {
public:
    explicit CentreWhenFramed(QWidget* window) : QObject(window), window(window)
    {
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched != window)
            return false;
        switch (event->type()) {
        case QEvent::Show:
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::WindowActivate:
            if (window->isVisible() && !WindowPlacement::frameMargins(window).isNull()) {
                // Once only: the moves that follow are the player's.
                window->removeEventFilter(this);
                deleteLater();
                centreByFrame(window);
            }
            break;
        default: break;
        }
        return false;
    }

private:
    QWidget* window;
};

}  // namespace

namespace WindowPlacement {

bool programPlacesWindows()
{
    // One decision per platform: Wayland compositors place windows, X11 and the offscreen
    // platform let the program do it.
    return !QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

QMargins frameMargins(const QWidget* window)
{
    const QRect outer = window->frameGeometry();
    const QRect inner = window->geometry();
    return QMargins(inner.left() - outer.left(), inner.top() - outer.top(),
                    outer.right() - inner.right(), outer.bottom() - inner.bottom());
}

void centreOnScreen(QWidget* window)
{
    centreByFrame(window);
    if (programPlacesWindows())
        new CentreWhenFramed(window);
}

void setMainWindow(QWidget* window)
{
    theMainWindow = window;
}

QWidget* mainWindow()
{
    return theMainWindow.data();
}

bool hosting()
{
    return !programPlacesWindows() && theMainWindow && theMainWindow->isVisible();
}

void markAsWindow(QWidget* widget)
{
    widget->setProperty(kHostedWindow, true);
}

QWidget* windowOf(QWidget* widget)
{
    for (QWidget* w = widget; w; w = w->parentWidget()) {
        if (w->isWindow() || w->property(kHostedWindow).toBool())
            return w;
    }
    return nullptr;
}

namespace {
QList<QDialog*> running;
bool answerAtOnce = false;
}  // namespace

void answerDialogsAtOnce()
{
    answerAtOnce = true;
}

QList<QDialog*> runningDialogs()
{
    return running;
}

int exec(QDialog& dialog)
{
    if (answerAtOnce)
        return QDialog::Accepted;
    running.append(&dialog);
    struct Done {
        QDialog* dialog;
        ~Done() { running.removeOne(dialog); }
    } done{&dialog};
    if (!hosting())
        return dialog.exec();
    QWidget* host = theMainWindow.data();
    const QPointer<QWidget> focusBefore = QApplication::focusWidget();
    int result;
    {
        HostedFrame frame(host, dialog);
        const HostedModality modality(host, &frame, dialog);
        frame.show();
        frame.raise();
        result = dialog.exec();
    }
    if (focusBefore)
        focusBefore->setFocus();
    return result;
}

}  // namespace WindowPlacement
