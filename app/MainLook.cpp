// SPDX-FileCopyrightText: 2026 Glimmet developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include "app/MainLook.h"

#include "app/PaintBox.h"
#include "app/Shape.h"
#include "app/StartupTrace.h"
#include "pictures/ZLBImage.h"
#include "ui/GameLanguage.h"
#include "ui/Label3D.h"

#include "ui_Main.h"

#include <QFontMetricsF>
#include <QIcon>
#include <QImageReader>
#include <QPixmap>

#include <cmath>

namespace {

void setBackground(QWidget* widget, QColor colour)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, colour);
    widget->setPalette(palette);
    widget->setAutoFillBackground(true);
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

void placeHeading(Ui::TMainForm& ui)
{
    // The heading's box was laid out for the Czech text, which nearly fills it, and stays as it
    // is for a text that does; a shorter one (the English) is centred on the bar, from a whole
    // pixel, so its letters are as crisp as the Czech ones.
    TLabel3D* heading = ui.Label3D2;
    const qreal width = QFontMetricsF(heading->font()).horizontalAdvance(heading->text());
    const QRect box = heading->geometry();
    if (width >= box.width() * 0.9)
        return;
    const QRect bar = ui.Panel3->contentsRect();
    const int left = qRound(bar.left() + (bar.width() - width) / 2.0);
    heading->setGeometry(left, box.y(), int(std::ceil(width)) + 2, box.height());
}

}  // namespace

void dressPages(Ui::TMainForm& ui)
{
    setBackground(ui.Notebook1, clSilver);

    // Settings page
    ui.ZLBImage1->setStretch(true);
    for (TZLBImage* image : {ui.ZLBImage4, ui.ZLBImage7, ui.ZLBImage3})
        image->setTransparent(true);
    setBackground(ui.Panel2, clInfoBk);
    ui.Panel2->setFont(GameFont(13, true));
    setBackground(ui.Panel3, QColor(255, 255, 0));
    ui.Label3D2->setFont(GameFont(16, true));
    ui.Label3D2->setTextColour(QColor(255, 0, 0));
    ui.Label3D2->setShadowColor(QColor(128, 0, 0));
    ui.Label3D2->setTransparent(false);
    placeHeading(ui);
    ui.SpinEdit1->setFont(GameFont(13, true));
    ui.Label1->setFont(GameFont(13, true));
    ui.SoundButton->setIcon(pngIcon(QStringLiteral(":/artwork/speaker.png")));
    ui.SoundButton->setIconSize(QSize(16, 16));

    // Game page
    setBackground(ui.Panel1, clInfoBk);
    ui.Panel4->setFont(GameFont(24, true));
    {
        QImageReader logo(QStringLiteral(":/artwork/logo.bmp"), "bmp");
        logo.setAutoDetectImageFormat(false);
        ui.ZLBImage6->setPicture(logo.read());
    }
    ui.ZLBImage6->setTransparent(true);
    for (TLabel3D* label :
         {ui.Label3D1, ui.Label3D4, ui.Label3D3, ui.ScoreLabel, ui.LivesLabel, ui.RoundLabel}) {
        label->setFont(GameFont(24, true));
        label->setTransparent(true);
    }
    setBackground(ui.Panel6, clSilver);
    ui.PauseBtn->setFont(GameFont(13, false));
    ui.PauseBtn->setIcon(pngIcon(QStringLiteral(":/artwork/pause.png")));
    ui.EndBtn->setFont(GameFont(13, false));
    ui.EndBtn->setIcon(pngIcon(QStringLiteral(":/artwork/end.png")));
    for (QPushButton* button : {ui.PauseBtn, ui.EndBtn})
        button->setIconSize(QSize(24, 24));
}

void loadPictures(Ui::TMainForm& ui)
{
    ui.ZLBImage1->LoadFromZFile(QStringLiteral("Intro-p.zcb"));
    StartupTrace::mark("picture loaded", "Intro-p.zcb");
    ui.ZLBImage4->LoadFromZFile(QStringLiteral("Intro-t.zcb"));
    StartupTrace::mark("picture loaded", "Intro-t.zcb");
    // The key set-up picture carries its caption in the game's language.
    ui.ZLBImage7->LoadFromZFile(
        GameLanguage::fileFor(QStringLiteral("Controls.zcb"), GameLanguage::current()));
    StartupTrace::mark("picture loaded", "Controls.zcb");
    ui.ZLBImage3->LoadFromZFile(QStringLiteral("Start.zcb"));
    StartupTrace::mark("picture loaded", "Start.zcb");
    // Both panels of the game page show the same picture: read once, shared.
    ui.ZLBImage5->LoadFromZFile(QStringLiteral("Pink_bg.zcb"));
    ui.ZLBImage2->setPicture(ui.ZLBImage5->picture());
    StartupTrace::mark("picture loaded", "Pink_bg.zcb (both panels)");
}
