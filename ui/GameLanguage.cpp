// SPDX-FileCopyrightText: 2026 Glimmet developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include "ui/GameLanguage.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace {

Language inUse = Language::Czech;

}  // namespace

namespace GameLanguage {

Language fromUiLanguages(const QStringList& uiLanguages)
{
    for (const QString& name : uiLanguages) {
        switch (QLocale(name).language()) {
        case QLocale::English: return Language::English;
        case QLocale::Czech: return Language::Czech;
        // QLocale reads any name it does not know as C: "C" and "POSIX" end the search too.
        case QLocale::C: return Language::Czech;
        default: break;
        }
    }
    return Language::Czech;
}

Language fromSystem()
{
    return fromUiLanguages(QLocale::system().uiLanguages());
}

Language current()
{
    return inUse;
}

Language install(QCoreApplication& app, Language wanted, const QString& folder)
{
    inUse = Language::Czech;
    if (wanted == Language::English) {
        auto* gameTexts = new QTranslator(&app);
        if (gameTexts->load(QStringLiteral("glimmet_en"), folder)) {
            app.installTranslator(gameTexts);
            inUse = Language::English;
            // Qt's own texts are written in English: no translator for them.
            return inUse;
        }
        delete gameTexts;
    }
    // The game's texts are written in Czech; Qt's own are translated to match.
    auto* qtTexts = new QTranslator(&app);
    if (qtTexts->load(QStringLiteral("qtbase_cs"),
                      QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        app.installTranslator(qtTexts);
    else
        delete qtTexts;
    return inUse;
}

QString fileFor(const QString& name, Language language)
{
    if (language != Language::English)
        return name;
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    const qsizetype slash = name.lastIndexOf(QLatin1Char('/'));
    const QString english = dot > slash + 1 ? name.left(dot) + QStringLiteral(".en") + name.mid(dot)
                                            : name + QStringLiteral(".en");
    return QFileInfo(english).isFile() ? english : name;
}

QString rulesFile(const QString& folder, Language language)
{
    return fileFor(folder + QStringLiteral("/Manual.rtf"), language);
}

}  // namespace GameLanguage
