// SPDX-FileCopyrightText: 2026 Glimmet developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include "platform/WindowTitleBar.h"

#include "platform/Fonts.h"

#include <QApplication>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QToolButton>
#include <QWindow>

namespace {

QToolButton* titleButton(QWidget* parent, QStyle::StandardPixmap picture, const QString& name)
{
    auto* button = new QToolButton(parent);
    // The parent is handed to the style as well, so the picture can suit the widget it is drawn
    // for.
    button->setIcon(parent->style()->standardIcon(picture, nullptr, parent));
    button->setIconSize(QSize(12, 12));
    button->setFixedSize(18, 16);
    // A click on a button must not take the keyboard focus from the window's content.
    button->setFocusPolicy(Qt::NoFocus);
    button->setAccessibleName(name);
    return button;
}

}  // namespace

WindowTitleBar::WindowTitleBar(Buttons buttons, QWidget* parent) : QWidget(parent)
{
    setFixedHeight(kHeight);
    // paintEvent fills the whole rectangle, so Qt need not erase it first. A paint that left a gap
    // would show stale pixels there.
    setAttribute(Qt::WA_OpaquePaintEvent);
    if (buttons == Buttons::MinimiseAndClose) {
        // Both buttons exist or neither does, so the other methods test just one of the two
        // pointers.
        minimise = titleButton(this, QStyle::SP_TitleBarMinButton, tr("Minimalizovat"));
        close = titleButton(this, QStyle::SP_TitleBarCloseButton, tr("Zavřít"));
        connect(minimise, &QToolButton::clicked, this, [this] { window()->showMinimized(); });
        connect(close, &QToolButton::clicked, this, [this] { window()->close(); });
    }
}

void WindowTitleBar::setTitle(const QString& title)
{
    caption = title;
    update();
}

void WindowTitleBar::setActive(bool on)
{
    if (active == on)
        return;
    active = on;
    update();
}

// A bar without buttons ignores activation and keeps the look last given by setActive, which is
// active at the start.
void WindowTitleBar::changeEvent(QEvent* event)
{
    // The bar of a window shows whether that window holds the keyboard.
    if (event->type() == QEvent::ActivationChange && close)
        setActive(window()->isActiveWindow());
    QWidget::changeEvent(event);
}

void WindowTitleBar::resizeEvent(QResizeEvent*)
{
    if (close) {
        // In a bar 300 wide and 24 high, the 18 by 16 buttons get top 4, with close at x 280 and
        // minimise at x 260.
        const int top = (height() - close->height()) / 2;
        close->move(width() - 2 - close->width(), top);
        minimise->move(close->x() - 2 - minimise->width(), top);
    }
}

void WindowTitleBar::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    // The bar of the classic desktop the game's silver panels come from: a gradient from navy,
    // grey when the window does not hold the keyboard.
    QLinearGradient bar(0, 0, width(), 0);
    bar.setColorAt(0, active ? QColor(0, 0, 128) : QColor(128, 128, 128));
    bar.setColorAt(1, active ? QColor(16, 132, 208) : QColor(192, 192, 192));
    p.fillRect(rect(), bar);

    int left = 4;
    const QIcon icon = window()->windowIcon();
    if (!icon.isNull()) {
        icon.paint(&p, QRect(left, (height() - 16) / 2, 16, 16));
        left += 16 + 4;
    }
    // The caption stops 4 pixels before the leftmost button, or before the bar's end when there
    // are none.
    const int right = minimise ? minimise->x() - 4 : width() - 4;
    p.setPen(active ? Qt::white : QColor(212, 208, 200));
    p.setFont(GameFont(12, true));
    // In a very narrow bar the icon and buttons can leave no room; the width is then 0, not
    // negative.
    const QRect text(left, 0, std::max(0, right - left), height());
    p.drawText(text, Qt::AlignVCenter | Qt::AlignLeft,
               p.fontMetrics().elidedText(caption, Qt::ElideRight, text.width()));
}

void WindowTitleBar::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && window()->isWindow()) {
        // The handle is null until the native window has been created.
        if (QWindow* handle = window()->windowHandle())
            handle->startSystemMove();
    }
    QWidget::mousePressEvent(event);
}
