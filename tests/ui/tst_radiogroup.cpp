// SPDX-FileCopyrightText: 2026 Glimmet developers
// SPDX-License-Identifier: GPL-2.0-or-later

// The uncaptioned group's frame: drawn as the style draws a group box, without making Qt load
// its image plug-ins on the way.

#include "ui/RadioGroup.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLibraryInfo>
#include <QPixmapCache>
#include <QStyleFactory>
#include <QtTest>

namespace {

// Whether any of Qt's image plug-ins (GIF, ICO, JPEG, ...) is loaded into this process.
bool imagePluginLoaded()
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (!maps.open(QIODevice::ReadOnly))
        return false;
    return maps.readAll().contains("/imageformats/");
}

}  // namespace

class TestRadioGroup : public QObject {
    Q_OBJECT
private slots:
    void frameIsTheStylesWithoutItsPlugins();
};

void TestRadioGroup::frameIsTheStylesWithoutItsPlugins()
{
    if (!QFile::exists(QStringLiteral("/proc/self/maps")))
        QSKIP("the loaded libraries are read from /proc/self/maps");
    const QDir plugins(QLibraryInfo::path(QLibraryInfo::PluginsPath) +
                       QStringLiteral("/imageformats"));
    if (plugins.entryList(QDir::Files).isEmpty())
        QSKIP("Qt has no image plug-ins here to load");
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    QVERIFY(!imagePluginLoaded());

    TUncaptionedGroup group;
    group.setTitle(QStringLiteral("Druh hry"));
    group.resize(220, 90);
    const QImage ours = group.grab().toImage();
    QVERIFY2(!imagePluginLoaded(), "the frame's picture loaded Qt's image plug-ins");

    // The style's own way, with nothing filed for it: the same frame, and the plug-ins loaded
    // (which shows that the check above can see them).
    QPixmapCache::clear();
    QGroupBox plain;
    plain.resize(group.size());
    const QImage theirs = plain.grab().toImage();
    QVERIFY(imagePluginLoaded());
    QCOMPARE(ours, theirs);
}

QTEST_MAIN(TestRadioGroup)
#include "tst_radiogroup.moc"
