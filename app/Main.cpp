// SPDX-FileCopyrightText: 2026 Glimmet developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include "Main.h"

#include "Accessibility.h"
#include "Announcer.h"
#include "ColourSymbols.h"
#include "Cp1250.h"
#include "EngineTexts.h"
#include "GameLanguage.h"
#include "GlimmetError.h"
#include "InputStr.h"
#include "KeyMap.h"
#include "Label3D.h"
#include "Message.h"
#include "PaintBox.h"
#include "Preferences.h"
#include "Shape.h"
#include "StartupTrace.h"
#include "WindowPlacement.h"
#include "WindowTitleBar.h"
#include "ZLBImage.h"
#include "ui_Main.h"
#include "platform/Gamepad.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QAction>
#include <QLineEdit>
#include <QRadioButton>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QFontMetricsF>
#include <QIcon>
#include <QImageReader>
#include <QKeyEvent>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <qdrawutil.h>
#include <QScreen>
#include <QTimer>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <malloc.h>
#include <unistd.h>

namespace {

QColor rgb(unsigned color)
{
    return QColor((color >> 16) & 0xFF, (color >> 8) & 0xFF, color & 0xFF);
}

QString fromUtf8(const std::string& text)
{
    return QString::fromStdString(text);
}

void setBackground(QWidget* widget, QColor color)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, color);
    widget->setPalette(palette);
    widget->setAutoFillBackground(true);
}

// The texts of the common input/output errors; others by their number.
std::string folderErrorText(int error)
{
    switch (error) {
    case ENOENT: return "File not found";
    case ENOTDIR: return "Path not found";
    case EACCES: case EPERM: return "File access denied";
    case ENAMETOOLONG: return "Invalid filename";
    default: return "I/O error " + std::to_string(error);
    }
}

// A picture of the program's own, known to be a PNG: read as one, without asking every image
// plug-in whether it knows the format (which loads them all).
QIcon pngIcon(const QString& path)
{
    QImageReader reader(path, "png");
    reader.setAutoDetectImageFormat(false);
    return QIcon(QPixmap::fromImage(reader.read()));
}

const QColor clInfoBk(255, 255, 225);
const QColor clSilver(192, 192, 192);

}  // namespace

QString errorBoxText(const QString& message)
{
    if (!message.isEmpty() && message.back().isLetterOrNumber())
        return message + QLatin1Char('.');
    return message;
}

void showErrorBox(const QString& message)
{
    QMessageBox box(QMessageBox::Critical, QStringLiteral("Glimmet"), errorBoxText(message),
                    QMessageBox::Ok);
    WindowPlacement::exec(box);
}

TMainForm::TMainForm(Settings& settings, Services services, QWidget* parent)
    : QWidget(parent),
      settings(settings),
      services(std::move(services)),
      ui(std::make_unique<Ui::TMainForm>()),
      engine(*this, settings)
{
    InstallAccessibility();
    StartupTrace::mark("main window: constructor entered");
    // The window's font before its controls exist: they are made with it, rather than made
    // with the desktop's font (another font file opened) and then each told of the change.
    setFont(GameFont(11, false));
    ui->setupUi(this);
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
    if (isWindow() && WindowPlacement::programPlacesWindows()) {
        // A window of fixed size: the window manager offers no maximise button for it.
        setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                       Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
        setFixedSize(518, 350);
    } else if (isWindow()) {
        // Qt's own frame under Wayland always has a maximise button: the window draws its own,
        // with the pages below its title bar.
        setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
        titleBar = new WindowTitleBar(WindowTitleBar::Buttons::MinimiseAndClose, this);
        titleBar->setTitle(windowTitle());
        titleBar->setGeometry(kFrameEdge, kFrameEdge, 518, WindowTitleBar::kHeight);
        ui->Notebook1->move(kFrameEdge, kFrameEdge + WindowTitleBar::kHeight);
        setFixedSize(518 + 2 * kFrameEdge, 350 + WindowTitleBar::kHeight + 2 * kFrameEdge);
    } else {
        setFixedSize(518, 350);
    }
    setFont(GameFont(11, false));
    setBackground(ui->Notebook1, clSilver);

    // Settings page
    ui->ZLBImage1->setStretch(true);
    for (TZLBImage* image : {ui->ZLBImage4, ui->ZLBImage7, ui->ZLBImage3})
        image->setTransparent(true);
    setBackground(ui->Panel2, clInfoBk);
    ui->Panel2->setFont(GameFont(13, true));
    setBackground(ui->Panel3, QColor(255, 255, 0));
    ui->Label3D2->setFont(GameFont(16, true));
    ui->Label3D2->setTextColor(QColor(255, 0, 0));
    ui->Label3D2->setShadowColor(QColor(128, 0, 0));
    ui->Label3D2->setTransparent(false);
    placeHeading();
    ui->SpinEdit1->setFont(GameFont(13, true));
    ui->Label1->setFont(GameFont(13, true));
    ui->SoundButton->setIcon(pngIcon(QStringLiteral(":/artwork/speaker.png")));
    ui->SoundButton->setIconSize(QSize(16, 16));
    // Tab reaches the sound switch and the two pictures after the settings (they take the focus
    // from the keyboard only, never from a click). The pictures come first in the focus chain,
    // so the focus is put on the first setting, where it starts when nothing takes it.
    ui->RadioGroup1Item0->setFocus();
    connect(ui->ZLBImage7, &TZLBImage::clicked, this, [this] { ControlsClick(); });
    connect(ui->ZLBImage3, &TZLBImage::clicked, this, [this] { StartGameClick(); });
    connect(ui->SoundButton, &QToolButton::clicked, this, [this] { SoundButtonClick(); });

    // Game page
    setBackground(ui->Panel1, clInfoBk);
    ui->Panel4->setFont(GameFont(24, true));
    {
        QImageReader logo(QStringLiteral(":/artwork/logo.bmp"), "bmp");
        logo.setAutoDetectImageFormat(false);
        ui->ZLBImage6->setPicture(logo.read());
    }
    ui->ZLBImage6->setTransparent(true);
    for (TLabel3D* label : {ui->Label3D1, ui->Label3D4, ui->Label3D3, ui->ScoreLabel,
                            ui->LivesLabel, ui->RoundLabel}) {
        label->setFont(GameFont(24, true));
        label->setTransparent(true);
    }
    for (TLabel3D* counter : {ui->ScoreLabel, ui->LivesLabel, ui->RoundLabel})
        nameCounter(counter);
    setBackground(ui->Panel6, clSilver);
    ui->PauseBtn->setFont(GameFont(13, false));
    ui->PauseBtn->setIcon(pngIcon(QStringLiteral(":/artwork/pause.png")));
    ui->EndBtn->setFont(GameFont(13, false));
    ui->EndBtn->setIcon(pngIcon(QStringLiteral(":/artwork/end.png")));
    for (QPushButton* button : {ui->PauseBtn, ui->EndBtn})
        button->setIconSize(QSize(24, 24));
    connect(ui->PauseBtn, &QPushButton::clicked, this, [this] { engine.PauseBtnClick(); });
    connect(ui->EndBtn, &QPushButton::clicked, this, [this] { engine.EndBtnClick(); });
    connect(ui->Notebook1, &QStackedWidget::currentChanged, this, [this] { Notebook1PageChanged(); });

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

    // The window previews every key typed into it before its focused control.
    qApp->installEventFilter(this);
}

void TMainForm::placeHeading()
{
    // The heading's box was laid out for the Czech text, which nearly fills it, and stays as it
    // is for a text that does; a shorter one (the English) is centred on the bar, from a whole
    // pixel, so its letters are as crisp as the Czech ones.
    TLabel3D* heading = ui->Label3D2;
    const qreal width = QFontMetricsF(heading->font()).horizontalAdvance(heading->text());
    const QRect box = heading->geometry();
    if (width >= box.width() * 0.9)
        return;
    const QRect bar = ui->Panel3->contentsRect();
    const int left = qRound(bar.left() + (bar.width() - width) / 2.0);
    heading->setGeometry(left, box.y(), int(std::ceil(width)) + 2, box.height());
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
    runStartUpStep([] {
        // Files beside the executable are opened by bare names, relative to its folder. The
        // folders are compared as paths: on a case-sensitive file system two names that differ
        // only in case are two folders.
        const QString exeDir = QDir::cleanPath(QCoreApplication::applicationDirPath());
        if (QDir::cleanPath(QDir::currentPath()) != exeDir &&
            ::chdir(QFile::encodeName(exeDir).constData()) != 0)
            throw GlimmetError(folderErrorText(errno));
    });
    runStartUpStep([this] {
        ui->ZLBImage1->LoadFromZFile(QStringLiteral("Intro-p.zcb"));
        StartupTrace::mark("picture loaded", "Intro-p.zcb");
        ui->ZLBImage4->LoadFromZFile(QStringLiteral("Intro-t.zcb"));
        StartupTrace::mark("picture loaded", "Intro-t.zcb");
        // The key set-up picture carries its caption in the game's language.
        ui->ZLBImage7->LoadFromZFile(
            GameLanguage::fileFor(QStringLiteral("Controls.zcb"), GameLanguage::current()));
        StartupTrace::mark("picture loaded", "Controls.zcb");
        ui->ZLBImage3->LoadFromZFile(QStringLiteral("Start.zcb"));
        StartupTrace::mark("picture loaded", "Start.zcb");
        // Both panels of the game page show the same picture: read once, shared.
        ui->ZLBImage5->LoadFromZFile(QStringLiteral("Pink_bg.zcb"));
        ui->ZLBImage2->setPicture(ui->ZLBImage5->picture());
        StartupTrace::mark("picture loaded", "Pink_bg.zcb (both panels)");
    });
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
    connect(pad.get(), &Gamepad::pressed, this, [this](GamepadAction action) { gamepadPressed(action); });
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
        QTimer::singleShot(1000, this, [] { malloc_trim(0); });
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
    bool number = false;
    const int typed = ui->SpinEdit1->cleanText().trimmed().toInt(&number);
    settings.Difficulty = number ? std::clamp(typed, 1, 9) : 1;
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
    if (engine.KeySeen)
        wakeKeyWaits();
    return consumed;
}

void TMainForm::gamepadPressed(GamepadAction action)
{
    // A pad plays while the game has the keyboard: its window or its message box is the active
    // window (while the box shows, the key handler only records a key), no dialog is up in or
    // over them, and no other program is in front.
    const QWidget* active = QApplication::activeWindow();
    QWidget* focus = QApplication::focusWidget();
    const QWidget* focusWindow = focus ? WindowPlacement::windowOf(focus) : nullptr;
    if ((active != this && active != MessageForm) || QApplication::activeModalWidget() ||
        (focusWindow && focusWindow != this && focusWindow != MessageForm))
        return;
    int key = 0;
    switch (action) {
    case GamepadAction::Left: key = settings.KeyLeft; break;
    case GamepadAction::Right: key = settings.KeyRight; break;
    case GamepadAction::Drop: key = settings.KeyDrop; break;
    case GamepadAction::ColorCycle: key = settings.KeyColorCycle; break;
    case GamepadAction::Rotate: key = settings.KeyRotate; break;
    case GamepadAction::Start:
        if (!gamePageShown()) {
            key = kEnterKey;
        } else if (pauseButtonEnabled() && !overlayVisible()) {
            ui->PauseBtn->click();  // "Pausa"
            return;
        } else {
            // A paused game resumes on any key; under a message the key is only recorded.
            key = kPauseKey;
        }
        break;
    case GamepadAction::Back:
        // Escape in a game; on the settings page nothing, so that a pad never ends the program.
        if (!gamePageShown())
            return;
        key = kEscapeKey;
        break;
    }
    // The rest of a key's way: Escape in a game is the window's cancel button, as it is from the
    // keyboard, and every other key goes to the key handler.
    if (key == kEscapeKey && gamePageShown()) {
        ui->EndBtn->click();
        return;
    }
    FormKeyDown(key);
}

void TMainForm::paintEvent(QPaintEvent*)
{
    if (!titleBar)
        return;
    QPainter painter(this);
    qDrawWinPanel(&painter, rect(), palette(), false);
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
    if (event->type() == QEvent::WindowActivate && watched == MessageForm && keyWait.waiting() > 0) {
        // The prompt takes the focus when it appears, which may be after the set-up gave it back
        // to this window: give it back again, so the keys reach the key handler.
        QTimer::singleShot(0, this, [this] {
            if (MessageForm)
                MessageForm->giveFocusBack(this);
        });
        return false;
    }
    if (event->type() != QEvent::KeyPress || forwardingText)
        return false;
    // Only keys typed into this window, at their first delivery (not again as they propagate
    // to the parents of the focused control).
    QWidget* target = QApplication::focusWidget();
    if (!target || target->window() != this)
        target = this;
    if (watched != target)
        return false;
    // A key typed into a window shown inside this one (the message box, a dialog) is that
    // window's, as it would be where they are windows of their own.
    if (WindowPlacement::windowOf(target) != this)
        return false;

    auto* keyEvent = static_cast<QKeyEvent*>(event);
    const int key = keyEvent->key();
    if (key == Qt::Key_Tab || key == Qt::Key_Backtab) {
        // Focus navigation, a group of radio buttons at a time: into a group it lands on the
        // checked button, out of one it leaves the group (the arrows move inside it).
        const bool back = key == Qt::Key_Backtab || keyEvent->modifiers().testFlag(Qt::ShiftModifier);
        if (QWidget* next = nextTabStop(target, back)) {
            next->setFocus(back ? Qt::BacktabFocusReason : Qt::TabFocusReason);
            return true;
        }
        return false;
    }
    const int code = KeyMap::virtualKey(*keyEvent);
    // The picture buttons and the music switch take the focus for the keyboard's sake only: while
    // the message box is up (the key set-up above all) a key typed there is recorded and nothing
    // more, as if the focus were on the window itself.
    if (overlayVisible() && isAddedFocusStop(target)) {
        FormKeyDown(code);
        return true;
    }
    // The arrows of the main block (not the keypad's, which are the default controls) move
    // between the radio buttons and boxes that hold the focus, before the key handler sees
    // them; a spin box takes its arrows itself.
    const bool arrow = code >= 0x25 && code <= 0x28;
    if (arrow && qobject_cast<QAbstractButton*>(target))
        return false;
    if (key == Qt::Key_Escape && gamePageShown() &&
        (keyEvent->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        ui->EndBtn->click();  // the window's cancel button
        return true;
    }
    const bool onSettingsPage = !gamePageShown();
    if (!FormKeyDown(code))
        return false;
    if (!onSettingsPage && code == kNextPieceKey && !keyEvent->isAutoRepeat() &&
        !isControlKey(code)) {
        // A blind player asks what comes next.
        announcer->announce(nextPieceText());
        return true;
    }
    QWidget* focus = QApplication::focusWidget();
    if (!onSettingsPage || !focus || WindowPlacement::windowOf(focus) != this)
        return true;
    if (KeyboardCommand(*keyEvent, code, focus))
        return true;
    forwardCharacter(*keyEvent, code, focus);
    return true;
}

namespace {

// The radio buttons that exclude one another with this one: its siblings.
QList<QRadioButton*> radioGroupOf(QWidget* widget)
{
    auto* radio = qobject_cast<QRadioButton*>(widget);
    if (!radio || !radio->autoExclusive() || !radio->parentWidget())
        return {};
    return radio->parentWidget()->findChildren<QRadioButton*>(Qt::FindDirectChildrenOnly);
}

}  // namespace

QWidget* TMainForm::nextTabStop(QWidget* from, bool back) const
{
    const QList<QRadioButton*> leaving = radioGroupOf(from);
    QWidget* widget = from;
    for (int steps = 0; steps < 500; ++steps) {
        widget = back ? widget->previousInFocusChain() : widget->nextInFocusChain();
        if (!widget || widget == from)
            return nullptr;
        const bool stop = widget->window() == this && widget->isVisible() && widget->isEnabled() &&
                          (widget->focusPolicy() & Qt::TabFocus) && !widget->focusProxy() &&
                          WindowPlacement::windowOf(widget) == this;
        if (!stop || leaving.contains(widget))
            continue;
        for (QRadioButton* item : radioGroupOf(widget))
            if (item->isChecked() && item->isEnabled())
                return item;
        return widget;
    }
    return nullptr;
}

bool TMainForm::isControlKey(int code) const
{
    for (const int key : {settings.KeyLeft, settings.KeyRight, settings.KeyColorCycle,
                          settings.KeyDrop, settings.KeyRotate})
        if (key == code)
            return true;
    return false;
}

QString TMainForm::nextPieceText() const
{
    static const char* const names[ColourSymbols::Count] = {
        QT_TR_NOOP("žlutá"), QT_TR_NOOP("tyrkysová"), QT_TR_NOOP("červená"), QT_TR_NOOP("fialová"),
        QT_TR_NOOP("bílá"),  QT_TR_NOOP("zelená"),    QT_TR_NOOP("růžová"),  QT_TR_NOOP("modrá"),
        QT_TR_NOOP("černá"), QT_TR_NOOP("šedá")};
    // The cells in reading order: a classic piece from the top down.
    QStringList colours;
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column) {
            const int colour = engine.NextPiece[column * 4 + row];
            if (colour >= 0 && colour < ColourSymbols::Count)
                colours << tr(names[colour]);
        }
    return tr("Další kostka: %1").arg(colours.join(QStringLiteral(", ")));
}

bool TMainForm::isAddedFocusStop(const QWidget* widget) const
{
    return widget == ui->ZLBImage7 || widget == ui->ZLBImage3 || widget == ui->SoundButton;
}

void TMainForm::forwardCharacter(const QKeyEvent& key, int code, QWidget* focus)
{
    // The key handler consumed the key: the focused control gets no key-down for it, only the
    // character it types. Those are the printable characters, Backspace, and the control
    // characters of Ctrl+C, Ctrl+V, Ctrl+X and Ctrl+Z, which an edit field takes as copy, paste,
    // cut and undo. The arrows, Delete, Home, End and the page keys type nothing, so they do
    // nothing there (the spin box's own buttons still step it with the mouse).
    const Qt::KeyboardModifiers held = key.modifiers() & (Qt::ShiftModifier | Qt::ControlModifier |
                                                          Qt::AltModifier | Qt::MetaModifier);
    const bool control = held & Qt::ControlModifier;
    const bool alt = held & (Qt::AltModifier | Qt::MetaModifier);
    int sent = 0;
    QString text;
    Qt::KeyboardModifiers modifiers = Qt::NoModifier;
    if (code == 0x08 && !control && !alt) {
        sent = Qt::Key_Backspace;
    } else if (control && !alt && (code == 'C' || code == 'V' || code == 'X' || code == 'Z')) {
        sent = Qt::Key_A + (code - 'A');
        modifiers = Qt::ControlModifier;
    } else if (!control && !alt && !key.text().isEmpty() && key.text().front().isPrint()) {
        text = key.text();
        modifiers = key.modifiers() & Qt::ShiftModifier;
    } else {
        return;
    }
    forwardingText = true;
    QKeyEvent typed(QEvent::KeyPress, sent, modifiers, text, key.isAutoRepeat(),
                    ushort(key.count()));
    QApplication::sendEvent(focus, &typed);
    forwardingText = false;
}

void TMainForm::saveSettingsNow()
{
    // A run that never read the settings file must not overwrite the stored keys and record.
    if (!settingsRead || !services.saveSettings)
        return;
    if (lastSaved && *lastSaved == settings)
        return;
    services.saveSettings(settings);
    lastSaved = settings;
}

void TMainForm::closeEvent(QCloseEvent* event)
{
    if (closing) {
        // Closed again while the farewell shows: the first close finishes the job.
        event->ignore();
        return;
    }
    closing = true;
    saveSettingsNow();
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
    QMetaObject::invokeMethod(this, [this] { close(); }, Qt::QueuedConnection);
}

// GameHost

void TMainForm::paintFieldSquare(int left, int top, unsigned outline, unsigned fill)
{
    ui->GameBox->paintSquare(QRect(left, top, GameEngine::CellSize, GameEngine::CellSize),
                             rgb(outline), rgb(fill),
                             symbolsShown ? ColourSymbols::symbolOf(rgb(fill)) : -1);
}

void TMainForm::fillField(unsigned color)
{
    ui->GameBox->fill(rgb(color));
}

void TMainForm::layoutField(int columnCount)
{
    TPaintBox* box = ui->GameBox;
    const int width = GameEngine::CellSize * columnCount;
    box->setGeometry((ui->Panel1->width() - width) / 2, box->y(), width, box->height());
    for (TShape* bar : {ui->Shape1, ui->Shape2, ui->Shape3})
        bar->setHatched(true);
    ui->Shape1->move(box->x() - ui->Shape1->width(), ui->Shape1->y());
    ui->Shape2->move(box->x() + box->width(), ui->Shape2->y());
    ui->Shape3->setGeometry(box->x(), ui->Shape3->y(), box->width(), ui->Shape3->height());
}

int TMainForm::previewWidth() const
{
    return ui->PreviewBox->width();
}

int TMainForm::previewHeight() const
{
    return ui->PreviewBox->height();
}

void TMainForm::fillPreview(unsigned color)
{
    ui->PreviewBox->fill(rgb(color));
    // The preview is drawn afresh for each new piece, after the last one's landing and
    // everything it cleared: one word for all the points that landing scored.
    if (clearedSinceLastPiece && gamePageShown()) {
        announcer->announce(tr("Plus %1, skóre %2").arg(engine.FScore - scoreAtLastPiece)
                                .arg(engine.FScore));
    }
    clearedSinceLastPiece = false;
    scoreAtLastPiece = engine.FScore;
}

void TMainForm::paintPreviewSquare(int left, int top, int size, unsigned outline, unsigned fill)
{
    ui->PreviewBox->paintSquare(QRect(left, top, size, size), rgb(outline), rgb(fill),
                                symbolsShown ? ColourSymbols::symbolOf(rgb(fill)) : -1);
}

void TMainForm::setTimerEnabled(bool on)
{
    GameTimer.setEnabled(on);
}

void TMainForm::setTimerInterval(int ms)
{
    GameTimer.setInterval(ms);
}

bool TMainForm::timerEnabled() const
{
    return GameTimer.isEnabled();
}

int TMainForm::timerInterval() const
{
    return GameTimer.interval();
}

bool TMainForm::gamePageShown() const
{
    return ui->Notebook1->currentIndex() == 1;
}

void TMainForm::showPage(int page)
{
    ui->Notebook1->setCurrentIndex(page);
}

bool TMainForm::overlayVisible() const
{
    return MessageForm && MessageForm->isVisible();
}

bool TMainForm::pauseButtonEnabled() const
{
    return ui->PauseBtn->isEnabled();
}

void TMainForm::setPauseButtonEnabled(bool enabled)
{
    ui->PauseBtn->setEnabled(enabled);
}

void TMainForm::focusNotebook()
{
    ui->Notebook1->setFocus();
}

void TMainForm::showCounter(Counter which, int value)
{
    TLabel3D* label = which == Counter::Score  ? ui->ScoreLabel
                      : which == Counter::Lives ? ui->LivesLabel
                                                : ui->RoundLabel;
    const bool changed = label->text() != QString::number(value);
    label->setText(QString::number(value));
    nameCounter(label);
    // A new round or a life won or lost is news once; the score is told per landing instead
    // (it changes on every tick of a fast drop).
    if (changed && which != Counter::Score && gamePageShown() && engine.CurrentShape >= 0)
        announcer->announce(label->accessibleName());
}

void TMainForm::nameCounter(TLabel3D* counter)
{
    // A screen reader reads a counter with its caption ("Body: 120"), and hears it change.
    const TLabel3D* caption = counter == ui->ScoreLabel  ? ui->Label3D1
                              : counter == ui->LivesLabel ? ui->Label3D4
                                                          : ui->Label3D3;
    counter->setAccessibleName(caption->text() + QLatin1Char(' ') + counter->text());
}

std::string TMainForm::scoreText() const
{
    return ui->ScoreLabel->text().toStdString();
}

void TMainForm::repaintSidePanel()
{
    ui->Panel4->repaint();
}

void TMainForm::startGameClick()
{
    StartGameClick();
}

void TMainForm::closeMainWindow()
{
    close();
}

void TMainForm::playTune(int n)
{
    if (n == 1 || n == 2)  // a run cleared
        clearedSinceLastPiece = true;
    if (n == 6) {  // a game starts
        clearedSinceLastPiece = false;
        scoreAtLastPiece = 0;
    }
    if (services.playTune)
        services.playTune(n);
}

std::string TMainForm::inputString(const std::string& caption, const std::string& prompt,
                                   const std::string& initial)
{
    // The record's dialog comes without the game-over message: its score is told first.
    announcer->announce(engineText("Konec hry, skóre: ") + ui->ScoreLabel->text());
    return InputString(engineText(caption), engineText(prompt), fromUtf8(initial)).toStdString();
}

void TMainForm::showInfo(const std::string& upper, const std::string& lower)
{
    ShowInfo(engineText(upper), engineText(lower));
}

void TMainForm::delay(int ms)
{
    if (services.delay)
        services.delay(ms);
    else
        Delay(ms);
}

void TMainForm::hideInfo()
{
    HideInfo();
}

bool TMainForm::infoLineFits(const std::string& text) const
{
    return !MessageForm || MessageForm->lineFits(engineText(text));
}

std::string TMainForm::storedName(const std::string& name) const
{
    return fromCp1250(toCp1250(fromUtf8(name))).toStdString();
}

void TMainForm::recordMade()
{
    saveSettingsNow();
    announcer->announce(engineText("Rekord: ") + fromUtf8(settings.BestName) + QStringLiteral(", ") +
                        QString::number(settings.BestScore));
}

bool TMainForm::ending() const
{
    return endRequested || closing;
}
