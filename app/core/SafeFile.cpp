#include "SafeFile.h"

#include <QFileInfo>
#include <QSaveFile>
#include <QSettings>
#include <tinyxml2.h>

namespace {

bool Fail(QString* error, const QString& text)
{
    if (error)
        *error = text;
    return false;
}

// An existing file that we cannot read must not be overwritten with content built without it.
bool ExistsButUnreadable(const QString& path)
{
    const QFileInfo info(path);
    return info.exists() && (!info.isFile() || !info.isReadable());
}

} // namespace

bool SafeWriteFile(const QString& path, const QByteArray& data, QString* error)
{
    if (path.isEmpty())
        return Fail(error, QStringLiteral("no path given"));
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return Fail(error, QStringLiteral("%1: %2").arg(path, file.errorString()));
    if (file.write(data) != data.size()) {
        const QString why = file.errorString();
        file.cancelWriting();
        return Fail(error, QStringLiteral("%1: %2").arg(path, why));
    }
    if (!file.commit())
        return Fail(error, QStringLiteral("%1: %2").arg(path, file.errorString()));
    return true;
}

bool SafeWriteXml(const QString& path, const tinyxml2::XMLDocument& doc, QString* error)
{
    tinyxml2::XMLPrinter printer;
    doc.Print(&printer);
    // CStrSize counts the terminating zero.
    const int size = printer.CStrSize() > 0 ? printer.CStrSize() - 1 : 0;
    return SafeWriteFile(path, QByteArray(printer.CStr(), size), error);
}

bool SafeWriteIni(const QString& path, const std::function<void(QSettings&)>& edit, QString* error)
{
    if (path.isEmpty())
        return Fail(error, QStringLiteral("no path given"));
    if (ExistsButUnreadable(path))
        return Fail(error, QStringLiteral("%1 exists but cannot be read; not replaced").arg(path));
    QSettings settings(path, QSettings::IniFormat);
    if (settings.status() != QSettings::NoError)
        return Fail(error, QStringLiteral("%1 cannot be parsed; not replaced").arg(path));
    // QSettings writes through a temporary file and a rename while atomic sync is required.
    settings.setAtomicSyncRequired(true);
    if (edit)
        edit(settings);
    settings.sync();
    if (settings.status() != QSettings::NoError)
        return Fail(error, QStringLiteral("%1 could not be written").arg(path));
    return true;
}
