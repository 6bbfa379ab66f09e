// SPDX-FileCopyrightText: 2026 Glimmet developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include "app/WindowGameHost.h"

#include "app/ColourSymbols.h"
#include "app/EnginePalette.h"
#include "app/EngineTexts.h"
#include "app/GamePageView.h"
#include "app/PaintBox.h"
#include "app/PeriodicTimer.h"
#include "app/Shape.h"
#include "game/GameEngine.h"
#include "storage/Cp1250.h"
#include "ui/InputStr.h"
#include "ui/Label3D.h"
#include "ui/Message.h"

#include <QCoreApplication>
#include <QPushButton>

namespace {

// Strings cross the engine's interface as UTF-8 in std::string, and fromStdString decodes them as
// such. Going back, toStdString encodes to UTF-8 again, so accented names survive the trip.
QString fromUtf8(const std::string& text)
{
    return QString::fromStdString(text);
}

}  // namespace

void WindowGameHost::nameCounters()
{
    for (const Counter which : {Counter::Score, Counter::Lives, Counter::Round})
        nameCounter(which);
}

// Takes the value from the label as it stands, so it has to run after the label's text is set, as
// showCounter does.
void WindowGameHost::nameCounter(Counter which)
{
    // A screen reader reads a counter with its caption ("Body: 120"), and hears it change.
    const GamePage& page = view.gamePage();
    // The counters and their captions are parallel arrays: one Counter value must index a counter
    // and its own caption.
    TLabel3D* counter = page.counters[std::size_t(which)];
    counter->setAccessibleName(page.captions[std::size_t(which)]->text() + QLatin1Char(' ') +
                               counter->text());
}

// Centres the well in its panel, then sets the frame around it. With a panel 300 pixels wide and a
// well of 200, the box starts at (300 - 200) / 2 = 50 and the right wall at 250.
void WindowGameHost::layoutField(int columnCount)
{
    const GamePage& page = view.gamePage();
    TPaintBox* box = page.well;
    const int width = GameEngine::CellSize * columnCount;
    box->setGeometry((page.wellPanel->width() - width) / 2, box->y(), width, box->height());
    for (TShape* bar : page.wellFrame)
        bar->setHatched(true);
    // The frame is unpacked by position, so its order must stay left wall, right wall, floor. All
    // three are placed from the box's new geometry, hence after setGeometry; their heights on the
    // panel do not change.
    auto [left, right, below] = page.wellFrame;
    left->move(box->x() - left->width(), left->y());
    right->move(box->x() + box->width(), right->y());
    below->setGeometry(box->x(), below->y(), box->width(), below->height());
}

void WindowGameHost::fillField(Colour colour)
{
    view.gamePage().well->fill(EnginePalette::colour(colour));
}

// The symbols setting is read for each square as it is painted, so a change of it shows only on
// squares painted afterwards. With -1 the square is plain, and any symbol it covers is dropped.
void WindowGameHost::paintFieldSquare(int left, int top, Colour outline, Colour fill)
{
    view.gamePage().well->paintSquare(QRect(left, top, GameEngine::CellSize, GameEngine::CellSize),
                                      EnginePalette::colour(outline), EnginePalette::colour(fill),
                                      view.colourSymbols() ? ColourSymbols::symbolOf(fill) : -1);
}

int WindowGameHost::previewWidth() const
{
    return view.gamePage().preview->width();
}

int WindowGameHost::previewHeight() const
{
    return view.gamePage().preview->height();
}

void WindowGameHost::fillPreview(Colour colour)
{
    view.gamePage().preview->fill(EnginePalette::colour(colour));
}

// The outline takes one pixel from each side of the given size: a square of 10 has a fill of 8 by
// 8.
void WindowGameHost::paintPreviewSquare(int left, int top, int size, Colour outline, Colour fill)
{
    view.gamePage().preview->paintSquare(
        QRect(left, top, size, size), EnginePalette::colour(outline), EnginePalette::colour(fill),
        view.colourSymbols() ? ColourSymbols::symbolOf(fill) : -1);
}

void WindowGameHost::setTimerEnabled(bool on)
{
    timer.setEnabled(on);
}

void WindowGameHost::setTimerInterval(int ms)
{
    timer.setInterval(ms);
}

bool WindowGameHost::gamePageShown() const
{
    return view.gamePageShown();
}

void WindowGameHost::showPage(Page page)
{
    view.showPage(page);
}

// A message form that does not exist counts as no overlay.
bool WindowGameHost::overlayVisible() const
{
    return MessageForm && MessageForm->isVisible();
}

bool WindowGameHost::pauseButtonEnabled() const
{
    return view.gamePage().pauseButton->isEnabled();
}

void WindowGameHost::setPauseButtonEnabled(bool enabled)
{
    view.gamePage().pauseButton->setEnabled(enabled);
}

void WindowGameHost::focusNotebook()
{
    view.focusPages();
}

void WindowGameHost::showCounter(Counter which, int value)
{
    TLabel3D* label = view.gamePage().counters[std::size_t(which)];
    // Compared before setText overwrites the old value; a value shown again is not announced.
    const bool changed = label->text() != QString::number(value);
    label->setText(QString::number(value));
    // Must come before the announcement, which speaks the accessible name made here.
    nameCounter(which);
    // A new round or a life won or lost is news once; the score is told per landing instead
    // (it changes on every tick of a fast drop).
    if (changed && which != Counter::Score && gamePageShown() && engine.CurrentShape >= 0)
        view.announce(label->accessibleName());
}

// The score is read back from the label, so it is the last value given to showCounter.
std::string WindowGameHost::scoreText() const
{
    return view.gamePage().counters[std::size_t(Counter::Score)]->text().toStdString();
}

void WindowGameHost::repaintSidePanel()
{
    // Unlike update(), repaint() draws at once, without waiting for the event loop.
    view.gamePage().sidePanel->repaint();
}

void WindowGameHost::playTune(Tune tune)
{
    // The tunes' files are named by their numbers.
    view.playTune(int(tune));
}

std::string WindowGameHost::inputString(const Message& caption, const Message& prompt,
                                        const std::string& initial)
{
    // The record's dialog comes without the game-over message: its score is told first.
    view.announce(engineText({MessageId::GameOver, {scoreText()}}));
    return InputString(engineText(caption), engineText(prompt), fromUtf8(initial)).toStdString();
}

void WindowGameHost::showInfo(const Message& upper, const Message& lower)
{
    ShowInfo(engineText(upper), engineText(lower));
}

void WindowGameHost::delay(int ms)
{
    view.delay(ms);
}

void WindowGameHost::hideInfo()
{
    HideInfo();
}

bool WindowGameHost::infoLineFits(const Message& line) const
{
    // Without a message form there is nothing to measure against, and the line is taken to fit.
    return !MessageForm || MessageForm->lineFits(engineText(line));
}

// Converts the name to code page 1250 and back, so the caller sees the name as that code page can
// hold it.
std::string WindowGameHost::storedName(const std::string& name) const
{
    return fromCp1250(toCp1250(fromUtf8(name))).toStdString();
}

void WindowGameHost::landingScored(int points, int score)
{
    // One word for all the points a landing scored, as the next piece appears.
    view.announce(
        QCoreApplication::translate("TMainForm", "Plus %1, skóre %2").arg(points).arg(score));
}

// Settings are only read here: the new name and score must already be in them when this is called.
void WindowGameHost::recordMade()
{
    view.saveRecord();
    // Both values go into one arg call, which fills the places in a single pass. Chained calls
    // would also replace a place marker typed in the name: "A%2" with a score of 50 would be read
    // as "A50".
    view.announce(QCoreApplication::translate("TMainForm", "Rekord: %1, %2")
                      .arg(fromUtf8(settings.BestName), QString::number(settings.BestScore)));
}

bool WindowGameHost::ending() const
{
    return view.ending();
}
