// SPDX-FileCopyrightText: 2026 Glimmet developers
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <string>
#include <vector>

// The engine speaks std::string; Qt Test prints Qt types. These convert for QCOMPARE and for
// the _data() tables.
inline QString q(const std::string& text)
{
    return QString::fromStdString(text);
}

inline QStringList q(const std::vector<std::string>& lines)
{
    QStringList list;
    for (const auto& line : lines)
        list << QString::fromStdString(line);
    return list;
}

inline QList<int> q(const std::vector<int>& numbers)
{
    return QList<int>(numbers.begin(), numbers.end());
}

inline std::vector<std::string> lines(const QStringList& list)
{
    std::vector<std::string> result;
    for (const auto& line : list)
        result.push_back(line.toStdString());
    return result;
}
