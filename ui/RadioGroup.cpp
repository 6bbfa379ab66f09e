// SPDX-FileCopyrightText: 2026 Glimmet developers
// SPDX-License-Identifier: GPL-2.0-or-later

#include "ui/RadioGroup.h"

#include <qdrawutil.h>
#include <QDateTime>
#include <QFileInfo>
#include <QImageReader>
#include <QPainter>
#include <QPixmap>
#include <QPixmapCache>
#include <QStyle>
#include <QStyleOptionGroupBox>
#include <QStylePainter>

// Qt 6.4's Fusion reads its group box frame with QPixmap(file name). That asks every image
// plug-in (GIF, ICO, JPEG) whether it reads PNG, loading them all and the JPEG library with them,
// before it takes Qt's own reader: at the first frame, a millisecond and a third of a megabyte
// that the game never needs. The picture is filed under the key QPixmap::load gives a file in the
// pixmap cache ("qt_pixmap", the path, then the time, size and pixmap kind, each as its bytes in
// memory order, low hex digit first), and under the name newer Fusions file it by themselves. A
// Qt that names it otherwise reads it itself, as before.
const QString& groupFramePicturePath()
{
    static const QString path =
        QStringLiteral(":/qt-project.org/styles/commonstyle/images/fusion_groupbox.png");
    return path;
}

void fileGroupFramePicture(const QImage& decoded)
{
    static bool filed = false;
    if (filed)
        return;
    filed = true;
    const QFileInfo file(groupFramePicturePath());
    if (!file.exists())
        return;
    QImage picture = decoded;
    if (picture.isNull()) {
        QImageReader reader(groupFramePicturePath(), "png");
        reader.setAutoDetectImageFormat(false);
        picture = reader.read();
    }
    if (picture.isNull())
        return;
    const auto bytes = [](quint64 value, int count) {
        static constexpr char digits[] = "0123456789abcdef";
        QString text;
        for (int i = 0; i < count; ++i) {
            const unsigned byte = unsigned(value >> (8 * i)) & 0xffU;
            text += QLatin1Char(digits[byte & 0xfU]);
            text += QLatin1Char(digits[byte >> 4]);
        }
        return text;
    };
    constexpr quint64 pixmapKind = 0;  // QPlatformPixmap::PixmapType
    const QPixmap pixmap = QPixmap::fromImage(picture);
    QPixmapCache::insert(QStringLiteral("qt_pixmap") + file.absoluteFilePath() +
                             bytes(quint32(file.lastModified().toSecsSinceEpoch()), 4) +
                             bytes(quint64(file.size()), 8) + bytes(pixmapKind, 4),
                         pixmap);
    QPixmapCache::insert(QStringLiteral("fusion_groupbox"), pixmap);
}

TRadioGroup::TRadioGroup(QWidget* parent) : QGroupBox(parent) {}

void TRadioGroup::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QFontMetrics metrics(font());
    const int lineY = metrics.height() / 2;
    // The etched frame: a dark line with a light one inside it, one pixel down and right.
    qDrawShadeRect(&painter, QRect(0, lineY, width(), height() - lineY), palette(), true, 1, 0);

    const QString caption = title();
    if (caption.isEmpty())
        return;
    constexpr int kCaptionLeft = 8;
    const QRect text = style()->itemTextRect(
        metrics, QRect(kCaptionLeft, 0, width(), metrics.height()),
        Qt::AlignLeft | Qt::AlignTop | Qt::TextShowMnemonic, isEnabled(), caption);
    painter.fillRect(text, palette().color(backgroundRole()));
    style()->drawItemText(&painter, text, Qt::AlignLeft | Qt::AlignTop | Qt::TextShowMnemonic,
                          palette(), isEnabled(), caption, foregroundRole());
}

TUncaptionedGroup::TUncaptionedGroup(QWidget* parent)
    : QGroupBox(parent),
      untitled(new QGroupBox(this))
{
    untitled->hide();
}

void TUncaptionedGroup::paintEvent(QPaintEvent*)
{
    // As the group box draws itself, without the title.
    fileGroupFramePicture();
    QStylePainter painter(this);
    QStyleOptionGroupBox option;
    initStyleOption(&option);
    option.text.clear();
    option.subControls &= ~QStyle::SC_GroupBoxLabel;
    style()->drawComplexControl(QStyle::CC_GroupBox, &option, &painter, untitled);
}
