#include "Shape.h"

#include <QPainter>

TShape::TShape(QWidget* parent) : QWidget(parent) {}

void TShape::setHatched(bool hatched)
{
    if (crossHatch == hatched)
        return;
    crossHatch = hatched;
    update();
}

void TShape::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const QRect inside = rect().adjusted(1, 1, -1, -1);
    if (crossHatch) {
        // The hatch lies over whatever the panel shows beneath.
        p.fillRect(inside, QBrush(QColor(128, 128, 128), Qt::DiagCrossPattern));
    } else {
        p.fillRect(inside, Qt::white);
    }
    p.setPen(Qt::black);
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}
