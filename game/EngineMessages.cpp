// SPDX-FileCopyrightText: 2026 Glimmet developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include "game/EngineMessages.h"

#include <array>

// lupdate reads the texts from this table into the translations (context "GameEngine"); the
// engine has no Qt, so the mark is defined here as the text itself.
#ifndef QT_TRANSLATE_NOOP
#define QT_TRANSLATE_NOOP(context, text) text
#endif

namespace {

// In the order of MessageId.
constexpr std::array<const char*, 5> Texts = {
    QT_TRANSLATE_NOOP("GameEngine", "Konec hry, skóre: %1"),
    QT_TRANSLATE_NOOP("GameEngine", "Rekord: %1 ... %2"),
    QT_TRANSLATE_NOOP("GameEngine", "Rekord: %1… ... %2"),
    QT_TRANSLATE_NOOP("GameEngine", "Nejlepší skóre!"),
    QT_TRANSLATE_NOOP("GameEngine", "Zadej své jméno"),
};

}  // namespace

std::string_view messageSource(MessageId id)
{
    return Texts[static_cast<std::size_t>(id)];
}

std::string fillIn(std::string_view text, const std::vector<std::string>& arguments)
{
    std::string filled;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 1 < text.size() && text[i + 1] >= '1' && text[i + 1] <= '9') {
            const std::size_t n = std::size_t(text[i + 1] - '1');
            if (n < arguments.size()) {
                filled += arguments[n];
                ++i;
                continue;
            }
        }
        filled += text[i];
    }
    return filled;
}

std::string czechText(const Message& message)
{
    return fillIn(messageSource(message.id), message.arguments);
}
