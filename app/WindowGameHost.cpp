// SPDX-FileCopyrightText: 2026 Glimmet developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include "app/WindowGameHost.h"

#include "app/Announcer.h"
#include "app/ColourSymbols.h"
#include "app/EnginePalette.h"
#include "app/EngineTexts.h"
#include "app/Main.h"
#include "app/PaintBox.h"
#include "app/Shape.h"
#include "storage/Cp1250.h"
#include "ui/InputStr.h"
#include "ui/Label3D.h"
#include "ui/Message.h"

#include "ui_Main.h"

namespace {

QString fromUtf8(const std::string& text)
{
    return QString::fromStdString(text);
}

}  // namespace

void WindowGameHost::paintFieldSquare(int left, int top, Colour outline, Colour fill)
{
    window.ui->GameBox->paintSquare(QRect(left, top, GameEngine::CellSize, GameEngine::CellSize),
                                    EnginePalette::colour(outline), EnginePalette::colour(fill),
                                    window.symbolsShown ? ColourSymbols::symbolOf(fill) : -1);
}

void WindowGameHost::fillField(Colour colour)
{
    window.ui->GameBox->fill(EnginePalette::colour(colour));
}

void WindowGameHost::layoutField(int columnCount)
{
    TPaintBox* box = window.ui->GameBox;
    const int width = GameEngine::CellSize * columnCount;
    box->setGeometry((window.ui->Panel1->width() - width) / 2, box->y(), width, box->height());
    for (TShape* bar : {window.ui->Shape1, window.ui->Shape2, window.ui->Shape3})
        bar->setHatched(true);
    window.ui->Shape1->move(box->x() - window.ui->Shape1->width(), window.ui->Shape1->y());
    window.ui->Shape2->move(box->x() + box->width(), window.ui->Shape2->y());
    window.ui->Shape3->setGeometry(box->x(), window.ui->Shape3->y(), box->width(),
                                   window.ui->Shape3->height());
}

int WindowGameHost::previewWidth() const
{
    return window.ui->PreviewBox->width();
}

int WindowGameHost::previewHeight() const
{
    return window.ui->PreviewBox->height();
}

void WindowGameHost::fillPreview(Colour colour)
{
    window.ui->PreviewBox->fill(EnginePalette::colour(colour));
    // The preview is drawn afresh for each new piece, after the last one's landing and
    // everything it cleared: one word for all the points that landing scored.
    if (clearedSinceLastPiece && gamePageShown()) {
        window.announcer->announce(TMainForm::tr("Plus %1, skóre %2")
                                       .arg(window.engine.FScore - scoreAtLastPiece)
                                       .arg(window.engine.FScore));
    }
    clearedSinceLastPiece = false;
    scoreAtLastPiece = window.engine.FScore;
}

void WindowGameHost::paintPreviewSquare(int left, int top, int size, Colour outline, Colour fill)
{
    window.ui->PreviewBox->paintSquare(QRect(left, top, size, size), EnginePalette::colour(outline),
                                       EnginePalette::colour(fill),
                                       window.symbolsShown ? ColourSymbols::symbolOf(fill) : -1);
}

void WindowGameHost::setTimerEnabled(bool on)
{
    window.GameTimer.setEnabled(on);
}

void WindowGameHost::setTimerInterval(int ms)
{
    window.GameTimer.setInterval(ms);
}

bool WindowGameHost::timerEnabled() const
{
    return window.GameTimer.isEnabled();
}

int WindowGameHost::timerInterval() const
{
    return window.GameTimer.interval();
}

bool WindowGameHost::gamePageShown() const
{
    return window.ui->Notebook1->currentIndex() == int(Page::Game);
}

void WindowGameHost::showPage(Page page)
{
    window.ui->Notebook1->setCurrentIndex(int(page));
}

bool WindowGameHost::overlayVisible() const
{
    return MessageForm && MessageForm->isVisible();
}

bool WindowGameHost::pauseButtonEnabled() const
{
    return window.ui->PauseBtn->isEnabled();
}

void WindowGameHost::setPauseButtonEnabled(bool enabled)
{
    window.ui->PauseBtn->setEnabled(enabled);
}

void WindowGameHost::focusNotebook()
{
    window.ui->Notebook1->setFocus();
}

void WindowGameHost::showCounter(Counter which, int value)
{
    TLabel3D* label = which == Counter::Score   ? window.ui->ScoreLabel
                      : which == Counter::Lives ? window.ui->LivesLabel
                                                : window.ui->RoundLabel;
    const bool changed = label->text() != QString::number(value);
    label->setText(QString::number(value));
    window.nameCounter(label);
    // A new round or a life won or lost is news once; the score is told per landing instead
    // (it changes on every tick of a fast drop).
    if (changed && which != Counter::Score && gamePageShown() && window.engine.CurrentShape >= 0)
        window.announcer->announce(label->accessibleName());
}

std::string WindowGameHost::scoreText() const
{
    return window.ui->ScoreLabel->text().toStdString();
}

void WindowGameHost::repaintSidePanel()
{
    window.ui->Panel4->repaint();
}

void WindowGameHost::startGameClick()
{
    window.StartGameClick();
}

void WindowGameHost::closeMainWindow()
{
    window.close();
}

void WindowGameHost::playTune(Tune tune)
{
    if (tune == Tune::RunOfThree || tune == Tune::LongerRun)
        clearedSinceLastPiece = true;
    if (tune == Tune::GameStart) {
        clearedSinceLastPiece = false;
        scoreAtLastPiece = 0;
    }
    // The tunes' files are named by their numbers.
    if (window.services.playTune)
        window.services.playTune(int(tune));
}

std::string WindowGameHost::inputString(const Message& caption, const Message& prompt,
                                        const std::string& initial)
{
    // The record's dialog comes without the game-over message: its score is told first.
    window.announcer->announce(engineText({MessageId::GameOver, {scoreText()}}));
    return InputString(engineText(caption), engineText(prompt), fromUtf8(initial)).toStdString();
}

void WindowGameHost::showInfo(const Message& upper, const Message& lower)
{
    ShowInfo(engineText(upper), engineText(lower));
}

void WindowGameHost::delay(int ms)
{
    if (window.services.delay)
        window.services.delay(ms);
    else
        Delay(ms);
}

void WindowGameHost::hideInfo()
{
    HideInfo();
}

bool WindowGameHost::infoLineFits(const Message& line) const
{
    return !MessageForm || MessageForm->lineFits(engineText(line));
}

std::string WindowGameHost::storedName(const std::string& name) const
{
    return fromCp1250(toCp1250(fromUtf8(name))).toStdString();
}

void WindowGameHost::recordMade()
{
    window.saveSettingsNow(TMainForm::SaveReason::NewRecord);
    window.announcer->announce(
        TMainForm::tr("Rekord: %1, %2")
            .arg(fromUtf8(window.settings.BestName), QString::number(window.settings.BestScore)));
}

bool WindowGameHost::ending() const
{
    return window.endRequested || window.closing;
}
