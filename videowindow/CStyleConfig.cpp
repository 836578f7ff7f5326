/*
 * Keeps one lazily created instance holding the resolved folders and the values loaded from the
 * style INI files. Each reader builds a path from a folder and passes it through StyleFileReadable
 * before QSettings reads it. The loaders overwrite members that the header's getters return, and
 * release drops the instance so that the next instance() starts from the defaults.
 */
#include "CStyleConfig.h"

#include "LibrarySettings.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSettings>

namespace {

CStyleConfig* g_style = nullptr;

// Only this many leading bytes are searched for the serialised-value marker.
constexpr qint64 kMaxStyleFileBytes = 1 << 20; // a style file is a few KiB

} // namespace

CStyleConfig* CStyleConfig::instance()
{
    // Created on first use against the running program's folder; after release, the next call
    // builds a fresh one.
    if (!g_style)
        g_style = new CStyleConfig(QCoreApplication::applicationDirPath());
    return g_style;
}

void CStyleConfig::release()
{
    delete g_style;
    g_style = nullptr;
}

CStyleConfig::CStyleConfig(const QString& programDir)
{
    m_iconsFolder = existingFolder(programDir, QStringLiteral("../Resources/icons/"));
    m_upperResourcesFolder = existingFolder(programDir, QStringLiteral("../../Resources/"));
    m_resourcesFolder = existingFolder(programDir, QStringLiteral("../Resources/"));
    m_buttonsFolder = existingFolder(programDir, QStringLiteral("../Resources/buttons/"));
}

QString CStyleConfig::GetIconPath(const QString& key) const
{
    if (key.isEmpty())
        return m_iconsFolder;
    const QString file = m_iconsFolder + QStringLiteral("/IconSetting.Conf");
    // A blocked file gives the folder plus "/", the same result as a key the file does not hold.
    if (!StyleFileReadable(file))
        return m_iconsFolder + QLatin1Char('/');
    QSettings icons(file, QSettings::IniFormat);
    // With PTZ/k=p.png in the file, key "k" gives icons folder + "/p.png".
    return m_iconsFolder + QLatin1Char('/') + icons.value(QStringLiteral("PTZ/") + key).toString();
}

void CStyleConfig::LoadMonitorBarStyle()
{
    const QString file = m_resourcesFolder + QStringLiteral("/OEMStyle.conf");
    // A blocked file returns here and keeps the earlier values. An absent file passes and reloads
    // every value as 0 or empty.
    if (!StyleFileReadable(file))
        return;
    QSettings oem(file, QSettings::IniFormat);
    oem.beginGroup(QStringLiteral("Paneron_MonitoBar"));
    m_barPlace = oem.value(QStringLiteral("BarPlace")).toInt();
    m_barHeight = oem.value(QStringLiteral("BarHeight")).toInt();
    m_contentSpace = oem.value(QStringLiteral("ContentSpace")).toInt();
    m_stopMinWidth = oem.value(QStringLiteral("stopbtnMinWidth")).toInt();
    m_stopMaxWidth = oem.value(QStringLiteral("stopbtnMaxWidth")).toInt();
    m_stopHeight = oem.value(QStringLiteral("stopbtnHeight")).toInt();
    m_oneScreenWidth = oem.value(QStringLiteral("OneScreenbtnWidth")).toInt();
    m_oneScreenHeight = oem.value(QStringLiteral("OneScreenbtnHeight")).toInt();
    m_monitorBarStyle = oem.value(QStringLiteral("style")).toString();
}

void CStyleConfig::LoadWidgetStyle()
{
    const QString oemFile = m_resourcesFolder + QStringLiteral("/OEMStyle.conf");
    if (!StyleFileReadable(oemFile))
        return;
    QSettings oem(oemFile, QSettings::IniFormat);
    oem.beginGroup(QStringLiteral("Paneron_Widget"));
    // QSettings splits an unquoted value with commas into a list; join it back to the written text.
    const QVariant colour = oem.value(QStringLiteral("flushColor"));
    // An unquoted 1,2 reads as the list [1, 2] and is rejoined as "1,2", which has no ":", so the
    // colour is kept.
    ParseColorText(colour.typeId() == QMetaType::QStringList ? colour.toStringList().join(QLatin1Char(','))
                                                             : colour.toString(),
                   &m_background);
    m_titleStyle = oem.value(QStringLiteral("titleStyle")).toString();
    m_widgetStyle = oem.value(QStringLiteral("style")).toString();
}

QString CStyleConfig::ReadStyleValue(const QString& key, const QString& fileName) const
{
    const QString path = m_resourcesFolder + QLatin1Char('/') + fileName;
    if (!StyleFileReadable(path))
        return QString();
    QSettings file(path, QSettings::IniFormat);
    return file.value(key).toString();
}

QString CStyleConfig::BuildButtonStyleSheet(const QString& name, bool hideMenuIndicator,
                                            const QString& fileName) const
{
    const QString filePath = m_buttonsFolder + QLatin1Char('/') + fileName;
    const bool readable = StyleFileReadable(filePath);
    // When the file is blocked, QSettings gets an empty path and path() skips it, so each of the
    // four url() entries is just the buttons folder plus "/".
    QSettings file(readable ? filePath : QString(), QSettings::IniFormat);
    auto path = [&](const char* state) {
        return m_buttonsFolder + QLatin1Char('/') +
               (readable ? file.value(name + QLatin1Char('/') + QLatin1String(state)).toString() : QString());
    };
    QString sheet =
        QStringLiteral("QToolButton{background-image:url(%1);}QToolButton:hover{background-image:url(%2);}"
                       "QToolButton:checked{background-image:url(%3);}QToolButton:disabled{background-"
                       "image:url(%4);}")
            .arg(path("Normal"), path("Hover"), path("Check"), path("Disable"));
    if (hideMenuIndicator)
        sheet += QStringLiteral("QToolButton::menu-indicator {image: None;}");
    return sheet;
}

void ParseColorText(const QString& text, QColor* colour)
{
    const qsizetype first = text.indexOf(QLatin1Char(':'));
    // first <= 0 covers both a missing ":" (-1) and a leading ":" (0).
    if (text.isEmpty() || first <= 0 || !colour)
        return;
    const int red = text.left(first).toInt(nullptr, 10);
    const QString rest = text.mid(first + 1);
    const qsizetype second = rest.indexOf(QLatin1Char(':'));
    // With no second ":", left(-1) returns the whole rest. So "10:20" gives red 10, green 20 and
    // blue 0; a part that is not a number reads as 0.
    const int green = rest.left(second).toInt(nullptr, 10);
    const int blue = second < 0 ? 0 : rest.mid(second + 1).toInt(nullptr, 10);
    // Each part is clamped: "300:-5:40" gives 255, 0, 40. Alpha is kept.
    colour->setRgb(qBound(0, red, 255), qBound(0, green, 255), qBound(0, blue, 255), colour->alpha());
}

bool StyleFileReadable(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return true; // absent: QSettings reads nothing either
    if (!file.read(kMaxStyleFileBytes).contains("@Variant("))
        return true;
    qWarning("paneron: %s holds a serialised value and is not read", qPrintable(path));
    return false;
}
