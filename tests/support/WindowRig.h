// SPDX-FileCopyrightText: 2026 Glimmet developers
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include "app/Main.h"
#include "core/Settings.h"
#include "game/GameEngine.h"

#include "ui_Main.h"

#include <QApplication>
#include <QStringList>
#include <QTest>

#include <functional>
#include <memory>
#include <vector>

// The real main window on the test's screen, with the program's services recorded: the tunes
// it plays, the settings it saves, the errors it would show and the waits it would make (none
// is waited). A test that needs another service changes it in `adjust` before the window is
// made.
struct WindowRig {
    enum class Shown { Active, Exposed };

    Settings settings;
    std::vector<int> tunes;
    std::vector<Settings> saved;  // every save tried, written or not
    bool saveFails = false;       // set, every save fails (a full disk)
    std::vector<int> delays;
    QStringList errors;
    std::function<void(int)> onDelay;  // runs in each wait, as the message would stand
    std::unique_ptr<TMainForm> window;

    explicit WindowRig(Shown shown = Shown::Active,
                       const std::function<void(TMainForm::Services&)>& adjust = {})
    {
        TMainForm::Services services;
        services.playTune = [this](int n) { tunes.push_back(n); };
        services.loadSettings = [](Settings&) { return true; };
        services.saveSettings = [this](const Settings& s) {
            saved.push_back(s);
            return !saveFails;
        };
        services.settingsFile = QStringLiteral("/games/Glimmet.ini");
        services.showError = [this](const QString& message) { errors << message; };
        services.delay = [this](int ms) {
            delays.push_back(ms);
            if (onDelay)
                onDelay(ms);
        };
        if (adjust)
            adjust(services);
        window = std::make_unique<TMainForm>(settings, std::move(services));
        window->show();
        if (shown == Shown::Active) {
            window->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(window.get()));
        } else {
            QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        }
    }
    Ui::TMainForm& ui() { return window->form(); }
    GameEngine& game() { return window->game(); }

    // A key as the player types it: delivered to the focused control.
    void press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QWidget* target = QApplication::focusWidget();
        if (!target)
            target = window.get();
        // The browser, media and launch keys type nothing, and QTest has no text for some.
        if (key >= Qt::Key_Back && key <= Qt::Key_Launch1 + 0x100)
            QTest::sendKeyEvent(QTest::Click, target, Qt::Key(key), QString(), modifiers);
        else
            QTest::keyClick(target, Qt::Key(key), modifiers);
    }
};
