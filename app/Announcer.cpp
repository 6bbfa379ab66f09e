// SPDX-FileCopyrightText: 2026 Glimmet developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include "app/Announcer.h"

#include <QAccessible>

Announcer::Announcer(QWidget* window) : QWidget(window)
{
    setObjectName(QStringLiteral("Announcer"));
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // A point in the corner, drawing nothing: the screen reader needs it shown, the player must
    // not see it.
    setGeometry(0, 0, 1, 1);
    setAttribute(Qt::WA_NoSystemBackground);
    hide();
}

void Announcer::announce(const QString& text)
{
    if (text.isEmpty())
        return;
    emit announced(text);
    if (!QAccessible::isActive())
        return;
    // Hidden and shown again: the showing is the news, the name its words.
    hide();
    setAccessibleName(text);
    show();
    lower();
}
