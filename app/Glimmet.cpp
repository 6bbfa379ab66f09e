// SPDX-FileCopyrightText: 2026 Glimmet developers
// SPDX-License-Identifier: GPL-2.0-or-later

// The program entry: the application, the main window and the message overlay, the music and
// the settings file wired together, and a normal close when the desktop ends the program.
#include "app/Application.h"
#include "app/Main.h"
#include "app/StartupTrace.h"
#include "audio/LazyMidiPlayer.h"
#include "audio/MusicCues.h"
#include "audio/PcmOutput.h"
#include "audio/TunePlayer.h"
#include "pictures/PicturePrefetch.h"
#include "platform/Gamepad.h"
#include "platform/Process.h"
#include "platform/TerminationWatch.h"
#include "platform/WindowPlacement.h"
#include "storage/SettingsLocation.h"
#include "ui/GameLanguage.h"
#include "ui/Message.h"
#include "ui/Pravidla.h"
#include "ui/RadioGroup.h"
#include "ui_Main.h"

#include <QApplication>
#include <QFileInfo>
#include <QTimer>

int main(int argc, char** argv)
{
    StartupTrace::mark("main entered");
    // The font configuration is read while the application connects to the display; the
    // window's first text then finds it read.
    Process::FontConfigurationLoad fontConfiguration;
    TApplication app(argc, argv);
    app.deferWindowIconToFirstFrame();
    // The pictures of the start-up are read and decoded beside the making of the window, which
    // takes each at its place in the start-up (see PicturePrefetch).
    // The key set-up picture is the one of the game's language.
    const QString controls =
        QFileInfo(GameLanguage::fileFor(Process::dataFolder() + QStringLiteral("/Controls.zcb"),
                                        GameLanguage::current()))
            .fileName();
    // Before them, the small pictures of the program's own that the window's controls show
    // (the frame of a group box is the style's).
    PicturePrefetch pictures(
        Process::dataFolder(),
        {QStringLiteral("Intro-p.zcb"), QStringLiteral("Intro-t.zcb"), controls,
         QStringLiteral("Start.zcb"), QStringLiteral("Pink_bg.zcb")},
        {QStringLiteral(":/artwork/speaker.png"), QStringLiteral(":/artwork/pause.png"),
         QStringLiteral(":/artwork/end.png"), QStringLiteral(":/artwork/logo.bmp"),
         groupFramePicturePath()},
        [maker = Process::makerProcessor()] { Process::leaveMakersProcessor(maker); });
    PicturePrefetch::setCurrent(&pictures);

    Settings settings;
    // The game's own tunes play from their renderings, through a module loaded at the first of
    // them; every other piece goes to the synthesizer, loaded at the first such piece. Nothing of
    // either is loaded at start-up.
    TunePlayer::Parts music;
    music.synthesizer = std::make_unique<LazyMidiPlayer>();
    music.makeOutput = [] { return TunePlayer::loadOutputModule(); };
    music.soundFont = Process::dataFolder() + QStringLiteral("/Glimmet.sf2");
    TunePlayer player(std::move(music));
    MusicCues cues(settings, player, [](const QString& text) { showErrorBox(text); });

    TMainForm::Services services;
    services.playTune = [&cues](int n) { cues.PlayTune(n); };
    services.soundButtonClick = [&cues] { return cues.SoundButtonClick(); };
    services.showRules = [] { ShowRules(); };
    // Beside the executable when the game's files are there too (a run folder or a copy of it)
    // and its folder is writable, else in the player's data folder: an installed game writes
    // nothing into its install, whoever runs it.
    const SettingsLocation settingsFile = Process::filesBesideProgram()
                                              ? SettingsLocation::forThisProgram()
                                              : SettingsLocation::forPlayer();
    services.loadSettings = [&settingsFile](Settings& s) {
        return settingsFile.load(s) == LoadResult::Loaded;
    };
    services.saveSettings = [&settingsFile](const Settings& s) { return settingsFile.save(s); };
    services.settingsFile = settingsFile.filePath();
    services.makeGamepad = [] {
        return std::make_unique<Gamepad>(QStringLiteral("/dev/input"),
                                         Gamepad::Detection::WhenJoystickNode);
    };

    TerminationWatch termination;
    fontConfiguration.wait();
    StartupTrace::mark("font configuration read");
    TMainForm window(settings, std::move(services));
    // Every picture has been taken or refused by now.
    PicturePrefetch::setCurrent(nullptr);
    StartupTrace::mark("main window made");
    cues.setShowPressed(
        [&window](bool pressed) { window.form().SoundButton->setChecked(pressed); });
    // Where the program cannot place its windows, the message box is shown inside the main
    // window.
    MessageForm = new TMessageForm(WindowPlacement::programPlacesWindows() ? nullptr : &window);
    StartupTrace::mark("message overlay made");
    // The end of the session saves too, and so does whatever else ends the event loop.
    QObject::connect(&app, &QGuiApplication::commitDataRequest, &window,
                     [&window](QSessionManager&) { window.saveSettingsNow(); });
    QObject::connect(&app, &QCoreApplication::aboutToQuit, &window,
                     [&window] { window.saveSettingsNow(); });

    int code = 0;
    if (termination.attach([&window] { window.requestEnd(); })) {
        window.close();
    } else {
        WindowPlacement::centreOnScreen(&window);
        window.show();
        StartupTrace::mark("main window shown");
        WindowPlacement::setMainWindow(&window);
        code = app.exec();
    }
    delete MessageForm;
    MessageForm = nullptr;
    return code;
}
