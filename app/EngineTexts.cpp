// SPDX-FileCopyrightText: 2026 Glimmet developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include "app/EngineTexts.h"

#include <QCoreApplication>

#include <string>

// Translates a message's source text before filling in its arguments, since translations are
// looked up by the unfilled text.
QString engineText(const Message& message)
{
    const std::string source(messageSource(message.id));
    // Without a matching translation, the source text itself comes back.
    const QString text = QCoreApplication::translate("GameEngine", source.c_str());
    return QString::fromStdString(fillIn(text.toStdString(), message.arguments));
}
