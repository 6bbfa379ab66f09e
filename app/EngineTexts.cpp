// SPDX-FileCopyrightText: 2026 Glimmet developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include "app/EngineTexts.h"

#include <QCoreApplication>

namespace {

// Every text the engine hands to the window, whole or as the start of a line.
constexpr const char* kTexts[] = {
    QT_TRANSLATE_NOOP("GameEngine", "Konec hry, skóre: "),
    QT_TRANSLATE_NOOP("GameEngine", "Rekord: "),
    QT_TRANSLATE_NOOP("GameEngine", "Nejlepší skóre!"),
    QT_TRANSLATE_NOOP("GameEngine", "Zadej své jméno"),
};

}  // namespace

QString engineText(const std::string& text)
{
    for (const char* source : kTexts) {
        const std::string_view known(source);
        if (text.compare(0, known.size(), known) == 0)
            return QCoreApplication::translate("GameEngine", source) +
                   QString::fromStdString(text.substr(known.size()));
    }
    return QString::fromStdString(text);
}
