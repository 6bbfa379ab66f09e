// SPDX-FileCopyrightText: 2026 Glimmet developers
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <QFont>

// The game's label font at a pixel size: Liberation Sans, which has the metrics the fixed layout
// boxes were made for, falling back to DejaVu Sans.
QFont GameFont(int pixelSize, bool bold);
