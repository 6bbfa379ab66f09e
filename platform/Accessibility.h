// SPDX-FileCopyrightText: 2026 Glimmet developers
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

// How the game's own widgets look to assistive technology (a screen reader reads the tree of
// accessible objects Qt builds, not the pixels):
// - a picture that takes a click (it shows the hand cursor: "Ovládání" and "Start") is a push
//   button that can be pressed; any other picture is a graphic;
// - the well and the preview are canvases;
// - the main window is a window, named by its title;
// - the announcer (Announcer.h) is a notification;
// - the notebook that holds the two pages is a plain filler, which a screen reader passes over,
//   and so are the captions of the game page's counters, which are read with the counters
//   ("Body: 120"), not a second time on their own;
// - the message box is an alert, named by its two lines, so a screen reader speaks a message
//   when the box appears and again when its lines change while it stays up (the key set-up).
// Names and descriptions of single controls are set where the controls are made (Main.ui).
// Installed once, before the first window is made; calling it again changes nothing.
void InstallAccessibility();
