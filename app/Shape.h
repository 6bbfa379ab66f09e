// SPDX-FileCopyrightText: 2026 Glimmet developers
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <QWidget>

// A rectangle with a black 1-pixel outline: the walls and floor of the well. Solid white until
// a game start gives it the grey diagonal cross-hatch over the panel's background.
class TShape : public QWidget {
    Q_OBJECT
public:
    explicit TShape(QWidget* parent = nullptr);
    void setHatched(bool hatched);
    bool hatched() const { return crossHatch; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool crossHatch = false;
};
