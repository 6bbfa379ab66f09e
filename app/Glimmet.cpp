// SPDX-FileCopyrightText: 2026 Glimmet developers
// SPDX-License-Identifier: GPL-2.0-or-later

// The program entry: the application, the main window and the message overlay, the music and
// the settings file wired together, and a normal close when the desktop ends the program.
#include "Application.h"
#include "GameLanguage.h"
#include "Main.h"
#include "ui_Main.h"
#include "Message.h"
#include "MusicCues.h"
#include "LazyMidiPlayer.h"
#include "PcmOutput.h"
#include "TunePlayer.h"
#include "PicturePrefetch.h"
#include "Pravidla.h"
#include "SettingsLocation.h"
#include "StartupTrace.h"
#include "WindowPlacement.h"
#include "platform/Gamepad.h"

#include <QApplication>
#include <QDialog>
#include <QFileInfo>
#include <QSocketNotifier>
#include <QTimer>

#include <fontconfig/fontconfig.h>

#include <csignal>
#include <thread>
#include <sys/socket.h>
#include <unistd.h>

namespace {

int signalPipe[2] = {-1, -1};
volatile sig_atomic_t signalsSeen = 0;

void onSignal(int signal)
{
    // A second request ends the program at once, the way it would have ended without a handler:
    // whatever kept the first one from closing the window (a box that asks again) must not keep
    // the program alive for good.
    if (signalsSeen) {
        ::signal(signal, SIG_DFL);
        ::raise(signal);
        return;
    }
    signalsSeen = 1;
    const char byte = 1;
    [[maybe_unused]] auto written = ::write(signalPipe[1], &byte, 1);
}

// A termination signal closes the main window the normal way, so the settings and the record
// are saved as on any close. The boxes a window waits in are ended first: the program cannot end
// while one of them is up. The game's own dialogs are answered as if confirmed (the record's
// name dialog gives the name typed so far, an error box its OK), and the window closes once the
// game has taken the answer; other boxes (the rules) are closed. A signal that comes while the
// window is still being made (the rules shown on a first start) closes the rules and closes
// the window as soon as it exists. A second signal ends the program without more ado.
class TerminationWatch : public QObject {
public:
    TerminationWatch()
    {
        if (::socketpair(AF_UNIX, SOCK_STREAM, 0, signalPipe) != 0)
            return;
        auto* notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, this);
        connect(notifier, &QSocketNotifier::activated, this, [this] {
            char byte;
            [[maybe_unused]] auto got = ::read(signalPipe[0], &byte, 1);
            requested = true;
            // The window first: a dialog answered now must not be asked again.
            if (window)
                window->requestEnd();
            const QList<QDialog*> dialogs = WindowPlacement::runningDialogs();
            for (auto it = dialogs.rbegin(); it != dialogs.rend(); ++it)
                (*it)->accept();
            // Innermost first; a box that will not close is not tried for ever.
            for (int tries = 0; tries < 8; ++tries) {
                QWidget* modal = QApplication::activeModalWidget();
                if (!modal || dialogs.contains(modal))
                    break;
                modal->close();
            }
        });
        struct sigaction action {};
        action.sa_handler = onSignal;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        for (int signal : {SIGTERM, SIGINT, SIGHUP})
            ::sigaction(signal, &action, nullptr);
    }

    // Returns true when the program was asked to end before the window existed.
    bool attach(TMainForm& mainWindow)
    {
        window = &mainWindow;
        return requested;
    }

private:
    TMainForm* window = nullptr;
    bool requested = false;
};

}  // namespace

int main(int argc, char** argv)
{
    StartupTrace::mark("main entered");
    // The font configuration (some fifty files of rules, a cache per font folder) is read on a
    // thread of its own while the application connects to the display; the window's first text
    // then finds it read.
    std::thread fontConfiguration([] { FcInit(); });
    TApplication app(argc, argv);
    app.deferWindowIconToFirstFrame();
    // The pictures of the start-up are read and decoded beside the making of the window, which
    // takes each at its place in the start-up (see PicturePrefetch).
    // The key set-up picture is the one of the game's language.
    const QString controls = QFileInfo(GameLanguage::fileFor(
        QCoreApplication::applicationDirPath() + QStringLiteral("/Controls.zcb"), GameLanguage::current())).fileName();
    PicturePrefetch pictures(QCoreApplication::applicationDirPath(),
                             {QStringLiteral("Intro-p.zcb"), QStringLiteral("Intro-t.zcb"), controls,
                              QStringLiteral("Start.zcb"), QStringLiteral("Pink_bg.zcb")});
    PicturePrefetch::setCurrent(&pictures);

    Settings settings;
    // The game's own tunes play from their renderings, through a module loaded at the first of
    // them; every other piece goes to the synthesizer, loaded at the first such piece. Nothing of
    // either is loaded at start-up.
    TunePlayer::Parts music;
    music.synthesizer = std::make_unique<LazyMidiPlayer>();
    music.makeOutput = [] { return TunePlayer::loadOutputModule(); };
    music.soundFont = QCoreApplication::applicationDirPath() + QStringLiteral("/Glimmet.sf2");
    TunePlayer player(std::move(music));
    MusicCues cues(settings, player, [](const QString& text) { showErrorBox(text); });

    TMainForm::Services services;
    services.playTune = [&cues](int n) { cues.PlayTune(n); };
    services.soundButtonClick = [&cues] { return cues.SoundButtonClick(); };
    services.showRules = [] { ShowRules(); };
    // Beside the executable when its folder is writable, else in the player's data folder.
    const SettingsLocation settingsFile = SettingsLocation::forThisProgram();
    services.loadSettings = [&settingsFile](Settings& s) {
        return settingsFile.load(s) == LoadResult::Loaded;
    };
    services.saveSettings = [&settingsFile](const Settings& s) { settingsFile.save(s); };
    services.makeGamepad = [] { return std::make_unique<Gamepad>(); };

    TerminationWatch termination;
    fontConfiguration.join();
    StartupTrace::mark("font configuration read");
    TMainForm window(settings, std::move(services));
    // Every picture has been taken or refused by now.
    PicturePrefetch::setCurrent(nullptr);
    StartupTrace::mark("main window made");
    cues.setShowPressed([&window](bool pressed) { window.form().SoundButton->setChecked(pressed); });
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
    if (termination.attach(window)) {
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
