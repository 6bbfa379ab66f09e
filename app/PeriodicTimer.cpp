// SPDX-FileCopyrightText: 2026 Glimmet developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include "app/PeriodicTimer.h"

PeriodicTimer::PeriodicTimer(QObject* parent) : QObject(parent)
{
    timer.setTimerType(Qt::PreciseTimer);
    timer.setInterval(1000);
    connect(&timer, &QTimer::timeout, this, &PeriodicTimer::timeout);
}

void PeriodicTimer::setEnabled(bool on)
{
    if (on == timer.isActive())
        return;
    if (on)
        timer.start();
    else
        timer.stop();
}

void PeriodicTimer::setInterval(int ms)
{
    if (ms == timer.interval())
        return;
    // QTimer restarts a running timer when its interval changes, which is what the game wants.
    timer.setInterval(ms);
}
