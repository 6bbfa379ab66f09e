// SPDX-FileCopyrightText: 2026 Glimmet developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include "platform/WindowFrame.h"

#include "platform/WindowPlacement.h"
#include "platform/WindowTitleBar.h"

#include <qdrawutil.h>
#include <QPainter>
#include <QWidget>

namespace WindowFrame {

namespace {
// Room left on each side of the title bar and content. qDrawWinPanel draws lines two pixels wide,
// so a smaller value would let the child widgets cover part of the edge.
constexpr int kEdge = 2;
}

WindowTitleBar* fit(QWidget& window, QWidget& content, QSize size)
{
    if (!window.isWindow()) {
        window.setFixedSize(size);
        return nullptr;
    }
    if (WindowPlacement::programPlacesWindows()) {
        // A window of fixed size: the window manager offers no maximise button for it.
        window.setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                              Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
        window.setFixedSize(size);
        return nullptr;
    }
    // Changing the flags hides a window that is already shown, so fit belongs before show().
    window.setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    // The window owns the bar. The caption is taken once, so a later change of window title has to
    // be passed to the returned bar.
    auto* titleBar = new WindowTitleBar(WindowTitleBar::Buttons::MinimiseAndClose, &window);
    titleBar->setTitle(window.windowTitle());
    titleBar->setGeometry(kEdge, kEdge, size.width(), WindowTitleBar::kHeight);
    content.move(kEdge, kEdge + WindowTitleBar::kHeight);
    // A content size of 300 by 200 gives a window of 304 by 228.
    window.setFixedSize(size.width() + 2 * kEdge,
                        size.height() + WindowTitleBar::kHeight + 2 * kEdge);
    return titleBar;
}

void paintEdge(QWidget& window)
{
    QPainter painter(&window);
    qDrawWinPanel(&painter, window.rect(), window.palette(), false);
}

}  // namespace WindowFrame
