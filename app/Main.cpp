// SPDX-FileCopyrightText: 2026 Glimmet developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include "app/Main.h"

#include "app/Announcer.h"
#include "app/Application.h"
#include "app/MainLook.h"
#include "app/StartupTrace.h"
#include "pictures/ZLBImage.h"
#include "platform/Accessibility.h"
#include "platform/Gamepad.h"
#include "platform/Process.h"
#include "platform/WindowFrame.h"
#include "platform/WindowPlacement.h"
#include "storage/Preferences.h"
#include "ui/Label3D.h"
#include "ui/Message.h"

#include "ui_Main.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QKeyEvent>
#include <QRadioButton>
#include <QTimer>

TMainForm::TMainForm(Settings& settings, Services services, QWidget* parent)
    : QWidget(parent),
      settings(settings),
      services(std::move(services)),
      ui(std::make_unique<Ui::TMainForm>()),
      engine(host, settings)
{
    InstallAccessibility();
    StartupTrace::mark("main window: constructor entered");
    // The window's font before its controls exist: they are made with it, rather than made
    // with the desktop's font (another font file opened) and then each told of the change.
    setFont(GameFont(11, false));
    // A line edit (the spin box's) lays its text out once in the application's font before it
    // takes its own; made with the game's font as the application's, no other font file is read
    // for it (the desktop's, some 0.3 MiB). The desktop's font is the application's again for
    // everything made afterwards (message boxes, dialogs, menus).
    const QFont desktopFont = QApplication::font();
    QApplication::setFont(font());
    ui->setupUi(this);
    QApplication::setFont(desktopFont);
    StartupTrace::mark("form made: both pages' widgets");
    setUpControls();
    StartupTrace::mark("controls set up: fonts, colours, icons");
    connect(&GameTimer, &PeriodicTimer::timeout, this, [this] { engine.GameTimerTimer(); });
    FormCreate();
}

TMainForm::~TMainForm()
{
    qApp->removeEventFilter(this);
}

void TMainForm::setUpControls()
{
    titleBar = WindowFrame::fit(*this, *ui->Notebook1, QSize(518, 350));
    setFont(GameFont(11, false));
    dressPages(*ui);

    // Settings page
    // Tab reaches the sound switch and the two pictures after the settings (they take the focus
    // from the keyboard only, never from a click). The pictures come first in the focus chain,
    // so the focus is put on the first setting, where it starts when nothing takes it.
    ui->RadioGroup1Item0->setFocus();
    connect(ui->ZLBImage7, &TZLBImage::clicked, this, [this] { ControlsClick(); });
    connect(ui->ZLBImage3, &TZLBImage::clicked, this, [this] { StartGameClick(); });
    connect(ui->SoundButton, &QToolButton::clicked, this, [this] { SoundButtonClick(); });

    // Game page
    gamePageWidgets = {.wellPanel = ui->Panel1,
                       .well = ui->GameBox,
                       .wellFrame = {ui->Shape1, ui->Shape2, ui->Shape3},
                       .sidePanel = ui->Panel4,
                       .preview = ui->PreviewBox,
                       .counters = {ui->ScoreLabel, ui->LivesLabel, ui->RoundLabel},
                       .captions = {ui->Label3D1, ui->Label3D4, ui->Label3D3},
                       .pauseButton = ui->PauseBtn,
                       .endButton = ui->EndBtn};
    host.nameCounters();
    connect(ui->PauseBtn, &QPushButton::clicked, this, [this] { engine.PauseBtnClick(); });
    connect(ui->EndBtn, &QPushButton::clicked, this, [this] { engine.EndBtnClick(); });
    connect(ui->Notebook1, &QStackedWidget::currentChanged, this,
            [this] { Notebook1PageChanged(); });

    // The colour-vision aid is switched from a right click on the settings page, and on the game
    // page too, so that a player can turn it on in a paused game when the colours run together.
    colourSymbolsItem = new QAction(tr("Symboly barev"), this);
    colourSymbolsItem->setCheckable(true);
    connect(colourSymbolsItem, &QAction::toggled, this, [this](bool on) { setColourSymbols(on); });
    for (QWidget* page : {ui->Intro, ui->Game}) {
        page->addAction(colourSymbolsItem);
        page->setContextMenuPolicy(Qt::ActionsContextMenu);
    }

    announcer = new Announcer(this);
    // The game page holds the focus in a game: a screen reader says what it is.
    ui->Intro->setAccessibleName(ui->Label3D2->text());
    ui->Game->setAccessibleName(tr("Hra"));
    // The kind of game has no caption on the screen; its title is for a screen reader.
    ui->GroupBox1->setTitle(tr("Druh hry"));

    // The window previews every key typed into it before its focused control.
    qApp->installEventFilter(this);
}

void TMainForm::runStartUpStep(const std::function<void()>& step)
{
    // A failed step is reported and start-up goes on, so the window stays playable.
    try {
        step();
    } catch (const std::exception& error) {
        const QString message = QString::fromStdString(error.what());
        if (services.showError)
            services.showError(message);
        else
            showErrorBox(message);
    }
}

void TMainForm::FormCreate()
{
    // The game's files are opened by bare names, relative to their folder.
    runStartUpStep([] { Process::enterDataFolder(); });
    runStartUpStep([this] { loadPictures(*ui); });
    settings.ColorCount = 3;
    settings.ColumnCount = 9;
    settings.ClassicMode = true;
    settings.ExtendedPieces = false;
    settings.Difficulty = 5;
    runStartUpStep([this] {
        settingsRead = true;
        const bool opened = services.loadSettings ? services.loadSettings(settings) : true;
        StartupTrace::mark(opened ? "settings file read" : "no settings file");
        if (!opened && services.showRules)
            services.showRules();
    });
    ui->Notebook1->setCurrentIndex(0);
    Notebook1PageChanged();
    engine.CurrentShape = -1;
    connect(qApp, &QGuiApplication::applicationStateChanged, this,
            [this](Qt::ApplicationState state) {
                if (state != Qt::ApplicationActive)
                    ApplicationDeactivate();
            });
    ui->SoundButton->setChecked(settings.SoundOn);
    // The player's preferences live apart from the settings file, which stays as it is.
    symbolsShown = Preferences::colourSymbols();
    colourSymbolsItem->setChecked(symbolsShown);
    // The pads once the window is up: a start-up without them is no slower for them.
    if (services.makeGamepad && Preferences::gamepad())
        QTimer::singleShot(0, this, [this] { startGamepad(); });
    StartupTrace::mark("settings page filled");
}

void TMainForm::startGamepad()
{
    if (pad || closed)
        return;
    pad = services.makeGamepad();
    if (!pad)
        return;
    // A pad that comes or goes is told, never shown in a box: the game goes on either way.
    connect(pad.get(), &Gamepad::connected, this, [this](const QString& name) {
        announcer->announce(tr("Herní ovladač připojen: %1").arg(name));
    });
    connect(pad.get(), &Gamepad::disconnected, this,
            [this] { announcer->announce(tr("Herní ovladač odpojen")); });
    connect(pad.get(), &Gamepad::pressed, this,
            [this](GamepadAction action) { gamepadPressed(action); });
    pad->start();
}

std::array<QRadioButton*, 4> TMainForm::columnItems() const
{
    return {ui->RadioGroup1Item0, ui->RadioGroup1Item1, ui->RadioGroup1Item2, ui->RadioGroup1Item3};
}

std::array<QRadioButton*, 4> TMainForm::colourItems() const
{
    return {ui->RadioGroup2Item0, ui->RadioGroup2Item1, ui->RadioGroup2Item2, ui->RadioGroup2Item3};
}

void TMainForm::Notebook1PageChanged()
{
    // A page shown for the first time leaves the buffers of its first paint (and the first
    // tune's set-up, for the game page) freed on the heap: given back once it is on the screen.
    if (!pageTrimmed[ui->Notebook1->currentIndex() != 0]) {
        pageTrimmed[ui->Notebook1->currentIndex() != 0] = true;
        QTimer::singleShot(1000, this, [] { Process::returnFreedMemory(); });
    }
    if (ui->Notebook1->currentIndex() != 0)
        return;
    const auto columnItem = [](int columns) {
        switch (columns) {
        case 5: return 0;
        case 15: return 2;
        case 20: return 3;
        default: return 1;
        }
    };
    const auto colourItem = [](int colours) {
        switch (colours) {
        case 5: return 1;
        case 7: return 2;
        case 10: return 3;
        default: return 0;
        }
    };
    const auto columns = columnItems();
    const auto colours = colourItems();
    columns[columnItem(settings.ColumnCount)]->setChecked(true);
    colours[colourItem(settings.ColorCount)]->setChecked(true);
    if (settings.ClassicMode)
        ui->RadioButton1->setChecked(true);
    else
        ui->RadioButton2->setChecked(true);
    ui->CheckBox1->setChecked(settings.ExtendedPieces);
    ui->SpinEdit1->setValue(std::clamp(settings.Difficulty, 1, 9));
    // The focus on a group of radio buttons is on its checked one.
    if (auto* radio = qobject_cast<QRadioButton*>(focusWidget());
        radio && !radio->isChecked() && radio->autoExclusive() && radio->parentWidget()) {
        for (QRadioButton* item :
             radio->parentWidget()->findChildren<QRadioButton*>(Qt::FindDirectChildrenOnly))
            if (item->isChecked())
                item->setFocus();
    }
}

void TMainForm::StartGameClick()
{
    static constexpr int columnValues[] = {5, 10, 15, 20};
    static constexpr int colourValues[] = {3, 5, 7, 10};
    const auto columns = columnItems();
    const auto colours = colourItems();
    for (int i = 0; i < 4; ++i) {
        if (columns[i]->isChecked())
            settings.ColumnCount = columnValues[i];
        if (colours[i]->isChecked())
            settings.ColorCount = colourValues[i];
    }
    settings.ClassicMode = ui->RadioButton1->isChecked();
    settings.ExtendedPieces = ui->CheckBox1->isChecked();
    // The spin box keeps its last valid value when its text is not a number: judge the text.
    settings.Difficulty = ui->SpinEdit1->textValue();
    engine.StartGame();
}

void TMainForm::ControlsClick()
{
    struct Step {
        const char* action;
        std::int32_t Settings::*slot;
    };
    static const Step steps[] = {
        {QT_TR_NOOP("posun vlevo"), &Settings::KeyLeft},
        {QT_TR_NOOP("posun vpravo"), &Settings::KeyRight},
        {QT_TR_NOOP("posun dolů"), &Settings::KeyDrop},
        {QT_TR_NOOP("rotaci objektu"), &Settings::KeyRotate},
        {QT_TR_NOOP("rotaci barev"), &Settings::KeyColorCycle},
    };
    for (const Step& step : steps) {
        ShowInfo(tr("Stiskni tlačítko pro"), tr(step.action));
        announcer->announce(tr("Stiskni tlačítko pro") + QLatin1Char(' ') + tr(step.action));
        engine.KeySeen = false;
        // Back to this window and there to the control that had the focus, so the key reaches
        // both the key handler and that control.
        if (MessageForm)
            MessageForm->giveFocusBack(this);
        else
            activateWindow();
        // Sleep until a key reaches the key handler; a closing window ends the set-up without
        // storing anything more.
        keyWait.waitUntil([this] { return engine.KeySeen || closed; });
        if (closed)
            return;
        settings.*step.slot = engine.LastKey;
    }
    HideInfo();
    announcer->announce(tr("Klávesy jsou nastaveny"));
}

void TMainForm::setColourSymbols(bool on)
{
    if (on == symbolsShown)
        return;
    symbolsShown = on;
    colourSymbolsItem->setChecked(on);
    // Kept when the file can be written; when it cannot, the aid still holds for this run.
    Preferences::setColourSymbols(on);
    // At once, in a paused game too. The well of a game that is not on is painted afresh when
    // the next one starts.
    if (gamePageShown())
        engine.GameBoxPaint();
}

void TMainForm::wakeKeyWaits()
{
    keyWait.wake();
}

void TMainForm::SoundButtonClick()
{
    const bool on = services.soundButtonClick ? services.soundButtonClick()
                                              : (settings.SoundOn = !settings.SoundOn);
    ui->SoundButton->setChecked(on);
    announcer->announce(on ? tr("Hudba zapnuta") : tr("Hudba vypnuta"));
}

bool TMainForm::KeyboardCommand(const QKeyEvent& key, int code, QWidget* focus)
{
    // Alt+O and Alt+H wherever the focus is; a space typed into the focused picture or sound
    // switch presses it. A held key does not repeat the command.
    if (key.isAutoRepeat())
        return false;
    const Qt::KeyboardModifiers held = key.modifiers() & (Qt::ShiftModifier | Qt::ControlModifier |
                                                          Qt::AltModifier | Qt::MetaModifier);
    QWidget* pressed = nullptr;
    if (held == Qt::AltModifier && code == 'O')
        pressed = ui->ZLBImage7;
    else if (held == Qt::AltModifier && code == 'H')
        pressed = ui->SoundButton;
    else if (held == Qt::NoModifier && code == 0x20 &&
             (focus == ui->ZLBImage7 || focus == ui->ZLBImage3 || focus == ui->SoundButton))
        pressed = focus;
    if (pressed == ui->ZLBImage7)
        ControlsClick();
    else if (pressed == ui->ZLBImage3)
        StartGameClick();
    else if (pressed == ui->SoundButton)
        SoundButtonClick();
    return pressed;
}

void TMainForm::ApplicationDeactivate()
{
    engine.ApplicationDeactivate();
}

bool TMainForm::FormKeyDown(int key)
{
    const bool consumed = engine.FormKeyDown(key);
    // The engine consumes every key on the settings page but the ones the overlay lets pass;
    // two of them mean something there.
    if (consumed && !gamePageShown()) {
        if (key == ReturnKey)
            StartGameClick();
        else if (key == EscapeKey)
            close();
    }
    if (engine.KeySeen)
        wakeKeyWaits();
    return consumed;
}

void TMainForm::gamepadPressed(GamepadAction action)
{
    keys.gamepadPress(action);
}

void TMainForm::paintEvent(QPaintEvent*)
{
    if (titleBar)
        WindowFrame::paintEdge(*this);
}

bool TMainForm::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::ContextMenu && watched == ui->Game) {
        // The menu takes the player away from the game as surely as another window does: a
        // running game pauses before it opens and stays paused until a key resumes it.
        ApplicationDeactivate();
        return false;
    }
    if (event->type() == QEvent::MouseButtonPress && MessageForm && MessageForm->hosted() &&
        MessageForm->holdsFocus()) {
        // A click on this window while the message box shown inside it holds the focus brings
        // the focus back here, as a click activates a window.
        auto* widget = qobject_cast<QWidget*>(watched);
        if (widget && widget->window() == this && WindowPlacement::windowOf(widget) == this)
            MessageForm->giveFocusBack(this);
        return false;
    }
    if (event->type() == QEvent::WindowActivate && watched == MessageForm &&
        keyWait.waiting() > 0) {
        // The prompt takes the focus when it appears, which may be after the set-up gave it back
        // to this window: give it back again, so the keys reach the key handler.
        QTimer::singleShot(0, this, [this] {
            if (MessageForm)
                MessageForm->giveFocusBack(this);
        });
        return false;
    }
    if (event->type() == QEvent::KeyPress)
        return keys.keyPress(watched, *static_cast<QKeyEvent*>(event));
    return false;
}

void TMainForm::saveSettingsNow(SaveReason reason)
{
    // A run that never read the settings file must not overwrite the stored keys and record.
    if (!settingsRead || !services.saveSettings)
        return;
    if (reason == SaveReason::NewRecord)
        recordUnsaved = true;
    // The close writes the file whatever it believes the disk holds: the file may have been
    // removed or replaced since, or an earlier save may have failed.
    if (reason != SaveReason::Closing && lastSaved && *lastSaved == settings)
        return;
    if (services.saveSettings(settings)) {
        lastSaved = settings;
        recordUnsaved = false;
        return;
    }
    lastSaved.reset();
    if (!recordUnsaved || saveFailureTold)
        return;
    // Once per run: a record lost without a word is the one thing the player must hear of.
    saveFailureTold = true;
    const QString file = QDir::toNativeSeparators(services.settingsFile);
    const QString message =
        reason == SaveReason::NewRecord
            ? tr("Rekord se nepodařilo uložit do souboru %1. Hra to zkusí znovu, až se bude "
                 "zavírat.")
                  .arg(file)
            : tr("Rekord se nepodařilo uložit do souboru %1.").arg(file);
    if (services.showError)
        services.showError(message);
    else
        showErrorBox(message);
}

void TMainForm::closeEvent(QCloseEvent* event)
{
    if (closing) {
        // Closed again while the farewell shows: the first close finishes the job.
        event->ignore();
        return;
    }
    closing = true;
    saveSettingsNow(SaveReason::Closing);
    ShowInfo(tr("Těšilo mne,"), tr("příště zase nashledanou"));
    delay(2000);
    HideInfo();
    // A game goes on during the farewell and may set a record: keep it too.
    saveSettingsNow();
    closed = true;
    wakeKeyWaits();
    // A wait the close came in (the game-over message) would keep the program alive, with no
    // window, for the rest of its time.
    EndDelays();
    event->accept();
}

void TMainForm::requestEnd()
{
    endRequested = true;
    QMetaObject::invokeMethod(
        this, [this] { close(); }, Qt::QueuedConnection);
}

bool TMainForm::gamePageShown() const
{
    return ui->Notebook1->currentIndex() == int(Page::Game);
}

void TMainForm::showPage(Page shown)
{
    ui->Notebook1->setCurrentIndex(int(shown));
}

void TMainForm::focusPages()
{
    ui->Notebook1->setFocus();
}

void TMainForm::announce(const QString& text)
{
    announcer->announce(text);
}

void TMainForm::playTune(int tune)
{
    if (services.playTune)
        services.playTune(tune);
}

void TMainForm::delay(int ms)
{
    if (services.delay)
        services.delay(ms);
    else
        Delay(ms);
}

bool TMainForm::ending() const
{
    return endRequested || closing;
}

void TMainForm::saveRecord()
{
    saveSettingsNow(SaveReason::NewRecord);
}

bool TMainForm::isKeyboardStop(const QWidget* widget) const
{
    // The two pictures and the music switch: they take the focus from the keyboard only.
    return widget == ui->ZLBImage7 || widget == ui->ZLBImage3 || widget == ui->SoundButton;
}
