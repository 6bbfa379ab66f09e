// SPDX-FileCopyrightText: 2026 Glimmet developers
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <QColor>
#include <QFont>
#include <QLabel>

#include "platform/Fonts.h"  // GameFont, the font the labels use

// A label that draws its text twice: first a copy one pixel right and one pixel down in the
// shadow colour, then the text itself, so every stroke gets a one-pixel edge along its right and
// bottom. Nearly every label of the game is one (the counters, the settings heading, the two
// lines of the message box, the prompt of the name dialog). It can be promoted in Designer
// (header "Label3D.h").
//
// It paints the text itself and keeps QLabel for everything else (text, font, alignment, buddy
// and mnemonic shortcut). The drawing always word-wraps at the right edge, expands tabs, starts
// at the top (the vertical alignment is ignored), takes the horizontal alignment from
// alignment() and draws at most the first 255 characters of the text.
//
// Colours:
// - the text colour is the palette's WindowText (setTextColour sets it);
// - a disabled label draws its text in the fixed grey-text colour GrayText (128,128,128) over
//   the same shadow, whatever the style's disabled colours are;
// - the shadow colour defaults to the button-highlight colour: the application palette's Light
//   when that is a near-white highlight (lightness at least 200), else white, so a dark desktop
//   theme does not put dark edges on the game's silver panels.
//
// Transparent (default false) decides the background: an opaque label fills its rectangle with
// the palette's Window colour (inherited from the parent unless set); a transparent one leaves
// the parent's drawing visible. autoFillBackground is not used for this.
class TLabel3D : public QLabel {
    Q_OBJECT
    Q_PROPERTY(QColor ShadowColor READ ShadowColor WRITE setShadowColor)
    Q_PROPERTY(bool Transparent READ Transparent WRITE setTransparent)
    Q_PROPERTY(bool ShowAccelChar READ ShowAccelChar WRITE setShowAccelChar)

public:
    static constexpr QRgb GrayText = 0x808080;
    static constexpr int MaxTextLength = 255;

    explicit TLabel3D(QWidget* parent = nullptr);
    explicit TLabel3D(const QString& text, QWidget* parent = nullptr);

    QColor ShadowColor() const { return shadowColor; }
    // Repaints only when the colour changes.
    void setShadowColor(const QColor& colour);

    bool Transparent() const { return transparent; }
    void setTransparent(bool on);

    // When true (the default) '&' underlines the next character and "&&" draws one '&';
    // when false every '&' is drawn as it is.
    bool ShowAccelChar() const { return showAccelChar; }
    void setShowAccelChar(bool on);

    QColor textColour() const;
    void setTextColour(const QColor& colour);

    // The button-highlight colour a new label starts with (see above).
    static QColor defaultShadowColor();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor shadowColor;
    bool transparent = false;
    bool showAccelChar = true;
};
