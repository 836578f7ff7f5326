/*
 * Turns autostart on and off by writing or removing one desktop entry file in the session's
 * autostart folder. The constructor fixes the folder, and EntryPath joins it with the entry's
 * fixed file name. IsEnabled only checks that this file exists. SetEnabled writes it with the
 * program path quoted into Exec, or removes it.
 */
#include "AutostartEntry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "SafeFile.h"

namespace {

// An Exec value quotes the program path and escapes what the desktop-entry format reserves inside
// quotes, so a path with blanks or quotes still starts the program.
QString ExecValue(const QString& programPath)
{
    // Example: /opt/a b/run$x becomes run\$x after this loop and run\\$x after the doubling below,
    // giving Exec="/opt/a b/run\\$x".
    QString quoted;
    for (const QChar c : programPath) {
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') || c == QLatin1Char('\\'))
            quoted += QLatin1Char('\\');
        quoted += c;
    }
    // The file format escapes a backslash once more, and a literal percent sign is doubled.
    quoted.replace(QLatin1String("\\"), QLatin1String("\\\\"));
    // Doubling the percent signs is independent of the backslash step, so the order of the two
    // steps does not matter.
    quoted.replace(QLatin1String("%"), QLatin1String("%%"));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

} // namespace

// An empty folder is resolved once, here, so a later change to XDG_CONFIG_HOME does not move an
// existing object's entry.
XdgAutostartEntry::XdgAutostartEntry(QString programPath, QString autostartDir)
    : m_programPath(std::move(programPath)),
      m_dir(autostartDir.isEmpty() ? SessionAutostartDir() : std::move(autostartDir))
{
}

QString XdgAutostartEntry::SessionAutostartDir()
{
    // An empty or relative XDG_CONFIG_HOME fails isAbsolutePath, so ~/.config is used.
    const QString xdg = qEnvironmentVariable("XDG_CONFIG_HOME");
    const QString base = QDir::isAbsolutePath(xdg) ? xdg : QDir::home().filePath(QStringLiteral(".config"));
    return QDir(base).filePath(QStringLiteral("autostart"));
}

QString XdgAutostartEntry::EntryPath() const
{
    return QDir(m_dir).filePath(QStringLiteral("Zorvik.desktop"));
}

bool XdgAutostartEntry::IsEnabled() const
{
    return QFileInfo::exists(EntryPath());
}

bool XdgAutostartEntry::SetEnabled(bool on, QString* error)
{
    const QString path = EntryPath();
    if (!on) {
        QFile file(path);
        // A file that is already gone counts as success.
        if (!file.exists() || file.remove())
            return true;
        if (error)
            *error = QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(path), file.errorString());
        return false;
    }
    // mkpath also creates missing parent folders, and it succeeds when the folder already exists.
    if (!QDir().mkpath(m_dir)) {
        if (error)
            *error = QStringLiteral("%1: the folder cannot be created").arg(QDir::toNativeSeparators(m_dir));
        return false;
    }
    const QByteArray entry = QByteArrayLiteral("[Desktop Entry]\n"
                                               "Type=Application\n"
                                               "Name=Zorvik\n") +
                             "Exec=" + ExecValue(m_programPath).toUtf8() + "\n" +
                             "X-GNOME-Autostart-enabled=true\n";
    // The write itself, and how its failure is reported, are left to SafeWriteFile.
    return SafeWriteFile(path, entry, error);
}
