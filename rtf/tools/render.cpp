// SPDX-FileCopyrightText: 2026 Glimmet developers
// SPDX-License-Identifier: GPL-2.0-or-later

// Draws what the rules window shows for an RTF file, for comparing it with what a word processor
// shows for the same file (compare.sh):
//   rtf_render window FILE OUT.png         the rules window at its designed size, as it opens
//   rtf_render page WIDTH FILE OUT.png     the whole text laid out WIDTH pixels wide
//   rtf_render plain WIDTH FILE OUT.png    the same with a plain default (black, regular), to
//                                          compare the layout without the window's own look
// The page form uses the rules window's own text view, so its defaults and margins are those
// the player sees.

#include "rtf/RtfReader.h"
#include "ui/Pravidla.h"

#include <QApplication>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTextDocument>
#include <QTextEdit>

#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

// The text gets WIDTH pixels between the document's own margins, as a page's text between its
// margins.
QImage drawn(QTextDocument* doc, int width)
{
    doc->setTextWidth(width + 2 * doc->documentMargin());
    QImage image(doc->size().toSize(), QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    doc->drawContents(&painter);
    return image;
}

}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    const QString mode = args.value(1);
    const bool window = args.size() == 4 && mode == u"window"_s;
    const bool page = args.size() == 5 && (mode == u"page"_s || mode == u"plain"_s);
    if (!window && !page) {
        std::fprintf(stderr,
                     "usage: rtf_render window FILE OUT.png | page|plain WIDTH FILE OUT.png\n");
        return 2;
    }
    const QString path = args[args.size() - 2];
    QImage image;
    if (mode == u"plain"_s) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return 1;
        QFont font;
        font.setFamilies({u"Liberation Sans"_s});
        font.setPixelSize(16);
        const auto doc = readRtf(file.readAll(), font, Qt::black);
        image = drawn(doc.get(), args[2].toInt());
    } else {
        TRulesForm form;
        form.loadFile(path);
        if (window) {
            form.resize(572, 385);
            form.show();
            image = form.grab().toImage();
        } else {
            image = drawn(form.findChild<QTextEdit*>(u"RichEdit1"_s)->document(), args[2].toInt());
        }
    }
    return image.save(args.last()) ? 0 : 1;
}
