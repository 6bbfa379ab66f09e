// SPDX-FileCopyrightText: 2026 Glimmet developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include "app/Application.h"

#include "app/Main.h"
#include "app/StartupTrace.h"
#include "platform/Process.h"
#include "platform/WindowPlacement.h"
#include "ui/GameLanguage.h"

#include <QIcon>
#include <QIconEngine>
#include <QImageReader>
#include <QMessageBox>
#include <QPainter>
#include <QPixmap>
#include <QStyle>
#include <QStyleOption>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <array>
#include <exception>
#include <map>
#include <memory>

namespace {

// The window icon at the sizes drawn for it ("icon-<size>.png"). The pictures are read when a
// window asks for them, not kept for the whole run (the 256 x 256 one alone is a quarter of a
// megabyte, wanted once per window). A window asks for every size twice as it is made: what was
// read for it is kept until the event loop next runs.
class WindowIconEngine final : public QIconEngine {
public:
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State) override
    {
        const int wanted = std::max(size.width(), size.height());
        auto fits =
            std::find_if(sizes.begin(), sizes.end(), [&](int side) { return side >= wanted; });
        const int side = fits == sizes.end() ? sizes.back() : *fits;
        QPixmap picture = drawn(side);
        if (!picture.isNull() && side != wanted)
            picture = picture.scaled(size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        if (mode == QIcon::Disabled && !picture.isNull()) {
            QStyleOption option;
            option.palette = QApplication::palette();
            picture = QApplication::style()->generatedIconPixmap(mode, picture, &option);
        }
        return picture;
    }

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override
    {
        painter->drawPixmap(rect, pixmap(rect.size(), mode, state));
    }

    QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override
    {
        const int side = std::min({size.width(), size.height(), sizes.back()});
        return QSize(side, side);
    }

    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override
    {
        QList<QSize> all;
        for (int side : sizes)
            all << QSize(side, side);
        return all;
    }

    QIconEngine* clone() const override { return new WindowIconEngine; }

private:
    struct Recent {
        std::map<int, QPixmap> pictures;
        bool dropping = false;
    };

    QPixmap drawn(int side)
    {
        const auto known = recent->pictures.find(side);
        if (known != recent->pictures.end())
            return known->second;
        QImageReader reader(QStringLiteral(":/artwork/icon-%1.png").arg(side), "png");
        reader.setAutoDetectImageFormat(false);
        QPixmap picture = QPixmap::fromImage(reader.read());
        recent->pictures[side] = picture;
        if (!recent->dropping && QCoreApplication::instance()) {
            recent->dropping = true;
            QTimer::singleShot(0, QCoreApplication::instance(),
                               [held = std::weak_ptr<Recent>(recent)] {
                                   if (const auto pictures = held.lock()) {
                                       pictures->pictures.clear();
                                       pictures->dropping = false;
                                   }
                               });
        }
        return picture;
    }

    static constexpr std::array<int, 6> sizes{16, 32, 48, 64, 128, 256};
    std::shared_ptr<Recent> recent = std::make_shared<Recent>();
};

}  // namespace

TApplication::TApplication(int& argc, char** argv) : QApplication(argc, argv)
{
    StartupTrace::mark("application made: platform plugin loaded, display connected");
    setApplicationName(QStringLiteral("Glimmet"));
    setDesktopFileName(QStringLiteral("glimmet"));
    setWindowIcon(QIcon(new WindowIconEngine));
    // Every text of the game, and Qt's own (the context menus of the text fields, the standard
    // buttons), in the desktop's language: English when it asks for English, else Czech.
    GameLanguage::install(*this, GameLanguage::fromSystem(), Process::dataFolder());
    StartupTrace::mark("translations loaded");
}

void TApplication::deferWindowIconToFirstFrame()
{
    // Where the window manager draws the frames: it shows the icon the moment it is given.
    if (!WindowPlacement::programPlacesWindows())
        return;
    deferredIcon = windowIcon();
    iconDeferred = true;
    setWindowIcon(QIcon());
}

bool TApplication::notify(QObject* receiver, QEvent* event)
{
    // The first frame: a window's widgets are painted into its backing store, which is flushed
    // to the screen before the window's handler of that event returns.
    const bool tracing = StartupTrace::enabled() && !firstFrameTraced;
    if (tracing || iconDeferred) {
        if (event->type() == QEvent::Paint && receiver->isWidgetType()) {
            if (!firstPaintSeen && tracing &&
                dynamic_cast<TMainForm*>(static_cast<QWidget*>(receiver)->window())) {
                firstPaintSeen = true;
                StartupTrace::mark("first paint of the main window begins");
            }
            anyPaintSeen = true;
        } else if (receiver->isWindowType() &&
                   (event->type() == QEvent::UpdateRequest || event->type() == QEvent::Expose)) {
            const bool handled = QApplication::notify(receiver, event);
            if (tracing && firstPaintSeen) {
                firstFrameTraced = true;
                StartupTrace::mark("first frame painted and flushed");
            }
            if (iconDeferred && anyPaintSeen) {
                // Drawing the icon's six pictures for the window manager (the largest 256 x 256)
                // is left until the first frame is on the screen.
                iconDeferred = false;
                QTimer::singleShot(0, this, [this] {
                    setWindowIcon(deferredIcon);
                    StartupTrace::mark("window icon given");
                });
            }
            return handled;
        }
    }
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& error) {
        showErrorBox(QString::fromStdString(error.what()));
    } catch (...) {
        showErrorBox(QStringLiteral("Unknown error"));
    }
    return false;
}

QString errorBoxText(const QString& message)
{
    if (!message.isEmpty() && message.back().isLetterOrNumber())
        return message + QLatin1Char('.');
    return message;
}

void showErrorBox(const QString& message)
{
    QMessageBox box(QMessageBox::Critical, QStringLiteral("Glimmet"), errorBoxText(message),
                    QMessageBox::Ok);
    WindowPlacement::exec(box);
}
