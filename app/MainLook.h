// SPDX-FileCopyrightText: 2026 Glimmet developers
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

namespace Ui {
class TMainForm;
}

// The main window's looks and pictures: the fonts, colours, icons and pictures of both pages' controls, and
// the settings page's heading centred when it is shorter than the box made for the Czech one.
void dressPages(Ui::TMainForm& ui);

// The pictures of both pages, read from the files beside the executable (the key set-up's in
// the game's language). Throws GlimmetError for a file that cannot be read.
void loadPictures(Ui::TMainForm& ui);
