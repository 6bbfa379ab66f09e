// SPDX-FileCopyrightText: 2026 Glimmet developers
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <QApplication>
#include <QIcon>

// The application object. Its one addition: no exception crosses Qt's event dispatch. An error
// that ends the handling of an event is shown in the program's error box, and the event loop
// goes on.
class TApplication : public QApplication {
    Q_OBJECT
public:
    TApplication(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;

    // Under a window manager, the windows are made without the icon, which is given to them once
    // the first of them has its first frame on the screen.
    void deferWindowIconToFirstFrame();

private:
    QIcon deferredIcon;
    bool iconDeferred = false;
    bool anyPaintSeen = false;
    bool firstPaintSeen = false;
    bool firstFrameTraced = false;
};

// The error box of the whole program: caption "Glimmet", an error icon and OK; a full stop is
// added when the message ends in a letter or a digit.
void showErrorBox(const QString& message);
QString errorBoxText(const QString& message);
