#include "PaintBox.h"

#include <QPaintEvent>
#include <QPainter>

TPaintBox::TPaintBox(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void TPaintBox::ensureCanvas()
{
    const qreal ratio = devicePixelRatioF();
    const QSize pixels = (QSizeF(size()) * ratio).toSize();
    if (canvas.size() == pixels && canvas.devicePixelRatio() == ratio)
        return;
    QImage fresh(pixels, QImage::Format_RGB32);
    fresh.setDevicePixelRatio(ratio);
    fresh.fill(QColor(192, 192, 192));
    if (!canvas.isNull()) {
        QPainter p(&fresh);
        p.drawImage(QPointF(0, 0), canvas);
    }
    canvas = fresh;
}

void TPaintBox::paintSquare(const QRect& square, QColor outline, QColor fill)
{
    ensureCanvas();
    {
        QPainter p(&canvas);
        p.fillRect(square, outline);
        p.fillRect(square.adjusted(1, 1, -1, -1), fill);
    }
    update(square);
}

void TPaintBox::fill(QColor color)
{
    ensureCanvas();
    canvas.fill(color);
    update();
}

QColor TPaintBox::pixel(int x, int y) const
{
    const qreal ratio = canvas.devicePixelRatio();
    return canvas.pixelColor(int(x * ratio), int(y * ratio));
}

void TPaintBox::paintEvent(QPaintEvent* event)
{
    ensureCanvas();
    QPainter p(this);
    const QRect r = event->rect();
    const qreal ratio = canvas.devicePixelRatio();
    const QRect source(QPointF(r.topLeft()) .toPoint() * ratio, r.size() * ratio);
    p.drawImage(r, canvas, source);
}

void TPaintBox::resizeEvent(QResizeEvent*)
{
    ensureCanvas();
}
