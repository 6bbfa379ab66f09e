#include "Application.h"

#include "Main.h"

#include <QIcon>
#include <QIconEngine>
#include <QImageReader>
#include <QPainter>
#include <QPixmap>
#include <QStyle>
#include <QStyleOption>

#include <algorithm>
#include <array>
#include <exception>

namespace {

// The window icon at the sizes drawn for it ("icon-<size>.png"). The pictures are read when a
// window asks for them, not kept: a kept 256 x 256 picture alone would hold a quarter of a
// megabyte for the whole run, to be read once per window.
class WindowIconEngine final : public QIconEngine {
public:
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State) override
    {
        const int wanted = std::max(size.width(), size.height());
        auto fits = std::find_if(sizes.begin(), sizes.end(), [&](int side) { return side >= wanted; });
        const int side = fits == sizes.end() ? sizes.back() : *fits;
        QImageReader reader(QStringLiteral(":/artwork/icon-%1.png").arg(side), "png");
        reader.setAutoDetectImageFormat(false);
        QPixmap picture = QPixmap::fromImage(reader.read());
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
    static constexpr std::array<int, 6> sizes{16, 32, 48, 64, 128, 256};
};

}  // namespace

TApplication::TApplication(int& argc, char** argv) : QApplication(argc, argv)
{
    setApplicationName(QStringLiteral("Glimmet"));
    setDesktopFileName(QStringLiteral("glimmet"));
    setWindowIcon(QIcon(new WindowIconEngine));
}

bool TApplication::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& error) {
        showErrorBox(QString::fromStdString(error.what()));
    } catch (...) {
        showErrorBox(QStringLiteral("Unknown error"));
    }
    return false;
}
