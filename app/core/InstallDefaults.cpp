#include "InstallDefaults.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>

#include "SafeFile.h"

bool WriteInstallDefaults(const QString& dataPath, bool firstRunDue)
{
    if (dataPath.isEmpty() || !QDir(dataPath).exists())
        return false;
    const QString config = dataPath + QStringLiteral("/Config.ini");
    if (QFileInfo::exists(config))
        return false;
    return SafeWriteIni(config, [firstRunDue](QSettings& s) {
        if (firstRunDue)
            s.setValue(QStringLiteral("Login/First"), QStringLiteral("true"));
        s.setValue(QStringLiteral("System/Language"), QStringLiteral("English"));
        s.setValue(QStringLiteral("style/style"), 1);
    });
}
