// SPDX-FileCopyrightText: 2026 Glimmet developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include "pictures/ZLBImage.h"

#include "pictures/PicturePrefetch.h"

#include <QBitmap>
#include <QCoreApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPen>
#include <QPointer>

#include <cmath>

namespace {

void processPendingEvents()
{
    QCoreApplication::processEvents();
}

ZcbLoader::Pump& pumpSlot()
{
    static ZcbLoader::Pump pump = processPendingEvents;
    return pump;
}

// The transparent colour: the bottom-left pixel's, or white for a two-colour picture.
QRgb keyColour(const QImage& picture)
{
    return picture.depth() == 1 ? qRgb(255, 255, 255) : picture.pixel(0, picture.height() - 1);
}

// The picture with every pixel of the transparent colour made fully transparent.
QImage keyOut(const QImage& picture)
{
    const QRgb key = keyColour(picture);
    QImage keyed = picture.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < keyed.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(keyed.scanLine(y));
        for (int x = 0; x < keyed.width(); ++x) {
            if ((line[x] & 0x00ffffff) == (key & 0x00ffffff))
                line[x] = 0;
        }
    }
    return keyed.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

// The pixels that are not of the transparent colour within `size` from the top-left corner:
// what a transparent picture shows of itself in a control of that size. Only that part is looked
// at, so the area (a rectangle for every run of shown pixels) is bounded by the control whatever
// the picture: a large checkerboard would otherwise cost hundreds of megabytes of rectangles.
QRegion shownAreaWithin(const QImage& picture, const QSize& size)
{
    const QRect part = picture.rect().intersected(QRect(QPoint(0, 0), size));
    if (part.isEmpty())
        return {};
    // Keyed as keyOut keys, by colour alone: a true-colour pixel's top byte is always 0xff.
    // Qt's mask "in" the key colour, made a bitmap, leaves the key's pixels out of the region.
    // The whole picture, the usual case, is looked at in place, not copied first.
    const QImage rgb = (part == picture.rect() ? picture : picture.copy(part))
                           .convertToFormat(QImage::Format_RGB32);
    return QRegion(QBitmap::fromImage(
        rgb.createMaskFromColor(keyColour(picture) | 0xff000000, Qt::MaskInColor)));
}

}  // namespace

TZLBImage::TZLBImage(QWidget* parent) : QWidget(parent) {}

void TZLBImage::LoadFromZFile(const QString& fileName)
{
    QPointer<TZLBImage> alive(this);
    QImage loaded;
    PicturePrefetch* prefetch = PicturePrefetch::current();
    if (auto ready = prefetch ? prefetch->take(fileName) : std::nullopt) {
        // Read beforehand: the events a load processes are still processed here.
        loaded = std::move(*ready);
        if (const auto& pump = pumpSlot())
            pump();
    } else {
        loaded = ZcbLoader::loadZcb(fileName, pumpSlot());
    }
    // The events processed during the load may have closed the window this control lived in.
    if (alive)
        setPicture(loaded);
}

void TZLBImage::setPicture(const QImage& picture)
{
    picture_ = picture;
    pictureChanged();
    if (autoSize_ && !picture_.isNull())
        resize(picture_.size());
    updateGeometry();
}

void TZLBImage::setStretch(bool on)
{
    if (stretch_ == on)
        return;
    stretch_ = on;
    update();
}

void TZLBImage::setTransparent(bool on)
{
    if (transparent_ == on)
        return;
    transparent_ = on;
    pictureChanged();
}

void TZLBImage::setAutoSize(bool on)
{
    autoSize_ = on;
    if (autoSize_ && !picture_.isNull())
        resize(picture_.size());
}

void TZLBImage::setLoadPicture(const QString& fileName)
{
    loadPicture_ = fileName;
    if (!fileName.isEmpty())
        LoadFromZFile(fileName);
}

ZcbLoader::Pump TZLBImage::eventPump()
{
    return pumpSlot();
}

void TZLBImage::setEventPump(ZcbLoader::Pump pump)
{
    pumpSlot() = pump ? std::move(pump) : ZcbLoader::Pump(processPendingEvents);
}

QSize TZLBImage::sizeHint() const
{
    return picture_.isNull() ? QWidget::sizeHint() : picture_.size();
}

QRegion TZLBImage::shownArea() const
{
    // Worked out again when the control has changed its size.
    if (!shownArea_ || shownAreaSize_ != size()) {
        shownArea_ = shownAreaWithin(picture_, size());
        shownAreaSize_ = size();
    }
    return *shownArea_;
}

void TZLBImage::pictureChanged()
{
    shownArea_.reset();
    scaled_ = QPixmap();
    update();
}

void TZLBImage::paintEvent(QPaintEvent*)
{
    if (width() <= 0 || height() <= 0)
        return;
    QPainter painter(this);
    paintPicture(painter);
    // A picture that takes a click can take the focus from the keyboard (never from a click):
    // only then does it show a focus frame, dotted white on black so that it shows on any picture.
    if (hasFocus()) {
        painter.setClipping(false);
        const QRect frame = rect().adjusted(1, 1, -2, -2);
        painter.setPen(QPen(Qt::black, 1));
        painter.drawRect(frame);
        painter.setPen(QPen(Qt::white, 1, Qt::DotLine));
        painter.drawRect(frame);
    }
}

void TZLBImage::focusInEvent(QFocusEvent* event)
{
    update();
    QWidget::focusInEvent(event);
}

void TZLBImage::focusOutEvent(QFocusEvent* event)
{
    update();
    QWidget::focusOutEvent(event);
}

void TZLBImage::paintPicture(QPainter& painter)
{
    if (picture_.isNull())
        return;
    if (!stretch_) {
        // One picture pixel per layout pixel; on a high-density screen the pixels are repeated,
        // not blurred.
        if (transparent_)
            painter.setClipRegion(shownArea());
        painter.drawImage(QPoint(0, 0), picture_);
        return;
    }
    // Scale once to the device pixels the control covers, so the stretched picture is smooth
    // and sharp at any pixel ratio.
    const qreal ratio = devicePixelRatioF();
    const QSize target(qRound(width() * ratio), qRound(height() * ratio));
    if (!transparent_ && picture_.size() == target) {
        // Already of the size it is shown at: drawn as it is, without a copy beside it.
        scaled_ = QPixmap();
        painter.drawImage(QRectF(0, 0, width(), height()), picture_);
        return;
    }
    if (scaled_.isNull() || scaled_.size() != target || scaled_.devicePixelRatio() != ratio) {
        const QImage shown = transparent_ ? keyOut(picture_) : picture_;
        scaled_ =
            QPixmap::fromImage(shown.size() == target ? shown
                                                      : shown.scaled(target, Qt::IgnoreAspectRatio,
                                                                     Qt::SmoothTransformation));
        scaled_.setDevicePixelRatio(ratio);
    }
    painter.drawPixmap(QPoint(0, 0), scaled_);
}

void TZLBImage::mousePressEvent(QMouseEvent* event)
{
    pressed_ = event->button() == Qt::LeftButton;
    QWidget::mousePressEvent(event);
}

void TZLBImage::mouseReleaseEvent(QMouseEvent* event)
{
    const bool click = pressed_ && event->button() == Qt::LeftButton &&
                       rect().contains(event->position().toPoint());
    pressed_ = false;
    QWidget::mouseReleaseEvent(event);
    if (click)
        emit clicked();
}
