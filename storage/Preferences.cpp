#include "Preferences.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>

namespace Preferences {

namespace {

const QString kColourSymbols = QStringLiteral("Display/ColourSymbols");

// QSettings reads its file as it is made, and would wait forever on a FIFO: only a regular file,
// or none yet, is given to it.
bool usable(const QString& path)
{
    const QFileInfo info(path);
    return !info.exists() || info.isFile();
}

}  // namespace

QString filePath()
{
    QString base = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (base.isEmpty() || !QDir::isAbsolutePath(base))
        base = QDir::homePath() + QStringLiteral("/.config");
    return QDir::cleanPath(base + QStringLiteral("/Glimmet/Preferences.ini"));
}

bool colourSymbols()
{
    const QString path = filePath();
    if (!QFileInfo(path).isFile())
        return false;
    QSettings file(path, QSettings::IniFormat);
    if (file.status() != QSettings::NoError)
        return false;
    // Only what this program writes counts; anything else in the file reads as off.
    return file.value(kColourSymbols).toString() == QLatin1String("true");
}

bool setColourSymbols(bool on)
{
    const QString path = filePath();
    if (!usable(path))
        return false;
    QSettings file(path, QSettings::IniFormat);
    if (file.status() != QSettings::NoError)
        return false;  // a damaged file is left as it is rather than rewritten half-understood
    file.setValue(kColourSymbols, on);
    file.sync();
    return file.status() == QSettings::NoError;
}

}  // namespace Preferences
