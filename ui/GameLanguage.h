// SPDX-FileCopyrightText: 2026 Glimmet developers
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <QString>
#include <QStringList>

class QCoreApplication;

// The language the game speaks: Czech, its own, or English where the player's desktop asks
// for English. Chosen once at start-up, before the first window is made, and kept for the run.
enum class Language { Czech, English };

namespace GameLanguage {

// The first language of the list that the game speaks decides; a list naming neither Czech
// nor English (the C and POSIX locales among them) gives Czech.
Language fromUiLanguages(const QStringList& uiLanguages);
// From the desktop's languages (LANGUAGE, LC_ALL, LC_MESSAGES, LANG).
Language fromSystem();

// The language in use; Czech until install() says otherwise.
Language current();

// Makes the program speak the language: for English the game's translation glimmet_en.qm from
// the folder, and Qt's own texts (menus, standard buttons) left English; for Czech Qt's Czech
// texts and the game's texts as written. When the game's translation cannot be read the game
// stays Czech throughout. Returns the language now in use.
Language install(QCoreApplication& app, Language wanted, const QString& folder);

// A file the game reads, in its version for the language: for English the name with ".en"
// before its extension (Manual.en.rtf for Manual.rtf) when that file is there, otherwise the
// name itself. A relative name is looked for in the current folder.
QString fileFor(const QString& name, Language language);
// The rules beside the executable in the folder: fileFor(folder + "/Manual.rtf").
QString rulesFile(const QString& folder, Language language);

}  // namespace GameLanguage
