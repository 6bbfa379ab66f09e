// SPDX-FileCopyrightText: 2026 Glimmet developers
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <QObject>
#include <QTimer>

// The game's one periodic timer. Unlike a bare QTimer, enabling it while it runs or giving it
// the interval it already has changes nothing; a start, a stop or a different interval restarts
// its period.
class PeriodicTimer : public QObject {
    Q_OBJECT
public:
    explicit PeriodicTimer(QObject* parent = nullptr);

    void setEnabled(bool on);
    bool isEnabled() const { return timer.isActive(); }
    void setInterval(int ms);
    int interval() const { return timer.interval(); }
    // Milliseconds left of the current period.
    int remainingTime() const { return timer.remainingTime(); }

signals:
    void timeout();

private:
    QTimer timer;
};
