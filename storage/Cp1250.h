// SPDX-FileCopyrightText: 2026 Glimmet developers
// SPDX-License-Identifier: GPL-2.0-or-later

#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

// Windows-1250, the single-byte code page of the stored record name, converted by our own table
// so the game does not depend on which codecs the Qt build carries.
//
// Every byte decodes to exactly one character. The five bytes the code page leaves unassigned
// (0x81, 0x83, 0x88, 0x90, 0x98) decode to the C1 control of the same number, as Windows does,
// so a name read from a file and saved again keeps its bytes.
QString fromCp1250(QByteArrayView bytes);

// One byte per character (code point) after composing the text (NFC), so "č" typed as c plus a
// combining caron still finds its byte. A character the code page lacks becomes '?'.
QByteArray toCp1250(const QString& text);
