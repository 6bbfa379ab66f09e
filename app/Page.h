// SPDX-FileCopyrightText: 2026 Glimmet developers
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include "ui/Label3D.h"

#include <QWidget>

// A page of the main window's notebook. It has the window's font from the moment it is made, so
// the controls made on it before it joins the notebook are laid out once, in that font, rather
// than first in the desktop's font (another font file read) and again when the page joins.
class TPage : public QWidget {
public:
    explicit TPage(QWidget* parent = nullptr) : QWidget(parent) { setFont(GameFont(11, false)); }
};
