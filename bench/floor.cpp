// SPDX-FileCopyrightText: 2026 Glimmet developers
// SPDX-License-Identifier: GPL-2.0-or-later

// The floor the game's start-up and memory are measured against: the barest Qt Widgets window,
// a QLabel in a QWidget of the game's size, built with the same compiler, flags and Qt.

#include <QApplication>
#include <QLabel>
#include <QWidget>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("Floor"));
    window.setFixedSize(518, 350);
    QLabel label(QStringLiteral("Glimmet"), &window);
    label.move(200, 160);
    window.show();
    return app.exec();
}
