// SPDX-FileCopyrightText: 2026 Glimmet developers
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <QWidget>

class QToolButton;

// A title bar drawn by the game itself: the window's icon, its caption, and the buttons the
// window has (minimise and close for the main window; none for a dialog shown inside it). Used
// where the game draws its own frames (see WindowPlacement): Qt's own decorations under Wayland
// always offer a maximise button, which a window of fixed size must not have. Dragging the bar
// moves the window it heads through the compositor.
class WindowTitleBar : public QWidget {
    Q_OBJECT
public:
    enum class Buttons { None, MinimiseAndClose };
    static constexpr int kHeight = 24;

    explicit WindowTitleBar(Buttons buttons, QWidget* parent = nullptr);

    void setTitle(const QString& title);
    QString title() const { return caption; }
    // Drawn as the bar of the active window (the window that holds the keyboard).
    void setActive(bool active);

protected:
    void changeEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    QString caption;
    bool active = true;
    QToolButton* minimise = nullptr;
    QToolButton* close = nullptr;
};
