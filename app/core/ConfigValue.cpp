/*
 * Reads Config.ini values through the caller's QSettings: each typed reader goes through
 * SettingText, so values split at commas are rejoined before a flag or number is parsed, and
 * unparsable text gives off or 0.
 */
#include "ConfigValue.h"

#include <QFile>
#include <QSettings>
#include <QStringList>
#include <cerrno>
#include <climits>
#include <cstdlib>

QString SettingText(const QSettings& settings, const QString& key)
{
    const QVariant v = settings.value(key, QString());
    // A value the INI reader split at commas comes back as a list, e.g. "a,b" as ["a","b"], and is
    // joined back to "a,b".
    if (v.typeId() == QMetaType::QStringList)
        return v.toStringList().join(QLatin1Char(','));
    return v.toString();
}

bool SettingFlag(const QSettings& settings, const QString& key)
{
    return SettingText(settings, key) == QLatin1String("true");
}

int SettingWholeNumber(const QSettings& settings, const QString& key)
{
    return WholeNumber(SettingText(settings, key));
}

int SettingLeadingNumber(const QSettings& settings, const QString& key)
{
    return LeadingNumber(SettingText(settings, key));
}

int WholeNumber(const QString& text)
{
    bool ok = false;
    // Text such as "12abc", or a number beyond the int range, fails here and gives 0.
    const int v = text.toInt(&ok, 10);
    return ok ? v : 0;
}

int LeadingNumber(const QString& text)
{
    const QByteArray bytes = text.toUtf8();
    errno = 0;
    // Parsing stops at the first non-digit: "  -42px" gives -42, and "abc" gives 0.
    const long long v = std::strtoll(bytes.constData(), nullptr, 10);
    if (v > INT_MAX)
        return INT_MAX;
    if (v < INT_MIN)
        return INT_MIN;
    return static_cast<int>(v);
}

bool HoldsSerialisedVariant(const QByteArray& iniBytes)
{
    return iniBytes.contains("@Variant(");
}

bool FileHoldsSerialisedVariant(const QString& path)
{
    QFile file(path);
    // A file that cannot be opened gives false without being read.
    return file.open(QIODevice::ReadOnly) && HoldsSerialisedVariant(file.readAll());
}
