// SPDX-FileCopyrightText: 2026 Glimmet developers
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <string>
#include <string_view>
#include <vector>

// What the engine says to the player: a message by its id, with the numbers and the name that
// fill its text. The texts are the game's own, in Czech; the window shows them in the game's
// language, translated from these very texts.
enum class MessageId {
    GameOver,         // the game-over line: the score as its counter shows it
    Record,           // the record line: the holder's name, the record
    RecordShortened,  // the record line with the start of a name too wide for the line
    NewRecordTitle,   // the caption of the dialog that asks the new holder's name
    EnterName,        // its prompt
};

struct Message {
    MessageId id;
    std::vector<std::string> arguments;  // for %1, %2, ... of the text, UTF-8
    bool operator==(const Message&) const = default;
};

// The Czech text of a message, with its %1, %2 where the arguments go.
std::string_view messageSource(MessageId id);

// A text with its arguments put in, in one pass: an argument that itself holds "%2" keeps it.
std::string fillIn(std::string_view text, const std::vector<std::string>& arguments);

// The message as the player reads it in Czech.
std::string czechText(const Message& message);
