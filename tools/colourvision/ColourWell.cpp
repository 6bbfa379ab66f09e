// SPDX-FileCopyrightText: 2026 Glimmet developers
// SPDX-License-Identifier: GPL-2.0-or-later

// Pictures of the well holding all ten colours, for the colour-vision measurement
// (colour_vision.py): the real main window, a paused game of 10 columns, and the bottom ten rows
// of the well painted so that every colour lies beside every other. Writes well-off.png and
// well-on.png (the well alone, with the colour symbols off and on) and window-off.png,
// window-on.png (the game page) into the folder given, at the screen's density
// (QT_SCALE_FACTOR). Only the pictures are made: the game itself is not changed.
#include "app/Main.h"
#include "app/PaintBox.h"
#include "ui_Main.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QRadioButton>
#include <QTemporaryDir>

#include <cstdio>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT-FOLDER\n", argv[0]);
        return 2;
    }
    const QDir out(QString::fromLocal8Bit(argv[1]));
    // The pictures are written relative to where the tool was started, before the window moves
    // into the executable's folder.
    const QString outPath = out.absolutePath();
    QDir().mkpath(outPath);

    // Switching the symbols writes the player's preferences: keep them in a folder of the tool's
    // own.
    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config.path()));

    Settings settings;
    TMainForm::Services services;
    services.loadSettings = [](Settings&) { return true; };
    services.showError = [](const QString&) {};
    services.delay = [](int) {};
    TMainForm window(settings, std::move(services));
    window.show();
    window.setColourSymbols(false);

    window.form().RadioGroup1Item1->setChecked(true);  // 10 columns
    window.form().RadioGroup2Item3->setChecked(true);  // 10 colours
    window.StartGameClick();
    GameEngine& game = window.game();
    game.PauseBtnClick();
    for (int row = 12; row < GameEngine::Rows; ++row)
        for (int column = 0; column < 10; ++column)
            game.DrawCell(column, row, (column + 3 * row) % 10);
    game.NextPiece.fill(-1);
    game.NextPiece[0] = 8;
    game.NextPiece[1] = 3;
    game.NextPiece[2] = 7;
    game.DrawPreview();

    for (bool on : {false, true}) {
        window.setColourSymbols(on);
        QApplication::processEvents();
        const QString suffix = on ? QStringLiteral("on") : QStringLiteral("off");
        window.form().GameBox->grab().toImage().save(outPath + "/well-" + suffix + ".png");
        window.grab().toImage().save(outPath + "/window-" + suffix + ".png");
    }
    return 0;
}
