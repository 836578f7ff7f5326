#include "SafeFile.h"
#include "ConfigValue.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSettings>
#include <QTemporaryDir>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <set>
#include <sys/stat.h>
#include <tinyxml2.h>
#include <unistd.h>

#include "UnwrittenFiles.h"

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

// The paths whose save runs now in this process, so that one save never takes another's temporary
// file for a stale one. Several threads save (the data.xml saver, the stores on the GUI thread).
std::mutex g_savingMutex;
std::multiset<QString> g_saving;

// Marks a save of path as running while it lives; IsOnly tells whether no other save of the same
// path runs at the same time.
class SavingPath {
public:
    explicit SavingPath(const QString& path) : m_path(QFileInfo(path).absoluteFilePath())
    {
        std::lock_guard<std::mutex> lock(g_savingMutex);
        m_only = g_saving.count(m_path) == 0;
        g_saving.insert(m_path);
    }
    ~SavingPath()
    {
        std::lock_guard<std::mutex> lock(g_savingMutex);
        g_saving.erase(g_saving.find(m_path));
    }
    SavingPath(const SavingPath&) = delete;
    SavingPath& operator=(const SavingPath&) = delete;
    bool IsOnly() const { return m_only; }

private:
    QString m_path;
    bool m_only = false;
};

std::mutex g_faultMutex;
std::function<int(const QString&)> g_fault;

// The error number a test's fault hook gives the write of path; 0 without a fault.
int InjectedFault(const QString& path)
{
    std::lock_guard<std::mutex> lock(g_faultMutex);
    return g_fault ? g_fault(path) : 0;
}

// Writes all of data to the file descriptor; errno is kept from the failed write.
bool WriteAll(int fd, const QByteArray& data)
{
    const char* at = data.constData();
    qsizetype left = data.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, at, static_cast<size_t>(left));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            if (n == 0)
                errno = EIO;
            return false;
        }
        at += n;
        left -= n;
    }
    return true;
}

QString SystemReason(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// The temporary files that earlier saves of path left beside it.
QStringList StaleSaveTemporaries(const QString& path)
{
    const QFileInfo target(path);
    // The temporary file of a save is the target's name, a dot and six random letters or digits.
    const QRegularExpression own(QRegularExpression::anchoredPattern(
        QRegularExpression::escape(target.fileName()) + QStringLiteral("\\.[A-Za-z0-9]{6}")));
    QStringList found;
    const QDir folder = target.absoluteDir();
    const QStringList names =
        folder.entryList({target.fileName() + QStringLiteral(".??????")}, QDir::Files | QDir::Hidden);
    for (const QString& name : names) {
        if (own.match(name).hasMatch() && !QFileInfo(folder.filePath(name)).isSymLink())
            found << folder.filePath(name);
    }
    return found;
}

// A save that was killed leaves its temporary file behind, and every later save would leave it
// there; the next save of the same file removes it, unless another save of that file runs now.
void RemoveStaleTemporaries(const QString& path, const SavingPath& saving)
{
    if (!saving.IsOnly())
        return;
    for (const QString& stale : StaleSaveTemporaries(path)) {
        if (!QFile::remove(stale))
            qWarning("%s: cannot remove the stale temporary file", qPrintable(stale));
    }
}

// The write itself: through a temporary file and a rename, nothing kept.
bool WriteThroughTemporary(const QString& path, const QByteArray& data, QString* error)
{
    if (path.isEmpty())
        return Fail(error, QStringLiteral("no path given"));
    const SavingPath saving(path);
    RemoveStaleTemporaries(path, saving);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return Fail(error, QStringLiteral("%1: %2").arg(path, file.errorString()));
    // Readable by the owner only: the stores hold device passwords and the users' rights, an export
    // the device list's passwords.
    if (::fchmod(file.handle(), S_IRUSR | S_IWUSR) != 0) {
        const int why = errno;
        file.cancelWriting();
        return Fail(error, QStringLiteral("%1: %2").arg(path, SystemReason(why)));
    }
    // Written past Qt's buffer, straight to the temporary file's descriptor: a failed write then
    // reports the system's reason (a full disk), which QSaveFile's error text does not carry.
    if (const int fault = InjectedFault(path)) {
        file.cancelWriting();
        return Fail(error, QStringLiteral("%1: %2").arg(path, SystemReason(fault)));
    }
    if (!WriteAll(file.handle(), data)) {
        const int why = errno;
        file.cancelWriting(); // the temporary file goes with the object
        return Fail(error, QStringLiteral("%1: %2").arg(path, SystemReason(why)));
    }
    if (::fsync(file.handle()) != 0 && errno != EINVAL) {
        const int why = errno;
        file.cancelWriting();
        return Fail(error, QStringLiteral("%1: %2").arg(path, SystemReason(why)));
    }
    if (!file.commit())
        return Fail(error, QStringLiteral("%1: %2").arg(path, file.errorString()));
    return true;
}

UnwrittenFiles::Retry RetryOf(WriteFailure onFailure)
{
    return onFailure == WriteFailure::KeepForOwner ? UnwrittenFiles::Retry::ByOwner
                                                   : UnwrittenFiles::Retry::Here;
}

bool ReadWhole(const QString& path, QByteArray* bytes, QString* error)
{
    QFile file(path);
    if (!file.exists())
        return true;
    if (!file.open(QIODevice::ReadOnly))
        return Fail(error, QStringLiteral("%1: %2").arg(path, file.errorString()));
    *bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return Fail(error, QStringLiteral("%1: %2").arg(path, file.errorString()));
    return true;
}
} // namespace

bool SafeWriteFile(const QString& path, const QByteArray& data, QString* error, WriteFailure onFailure)
{
    if (onFailure == WriteFailure::Report || path.isEmpty())
        return WriteThroughTemporary(path, data, error);
    UnwrittenFiles* unwritten = UnwrittenFiles::Instance();
    const UnwrittenFiles::PathLock lock = unwritten->LockPath(path);
    return unwritten->WriteLocked(path, data, error, RetryOf(onFailure));
}

bool SafeWriteXml(const QString& path, const tinyxml2::XMLDocument& doc, QString* error,
                  WriteFailure onFailure)
{
    tinyxml2::XMLPrinter printer;
    doc.Print(&printer);
    // CStrSize counts the terminating zero.
    const int size = printer.CStrSize() > 0 ? printer.CStrSize() - 1 : 0;
    return SafeWriteFile(path, QByteArray(printer.CStr(), size), error, onFailure);
}

namespace {

// The settings writer edits a copy of content in the temporary folder: the content it gives is then
// written like any other file (and kept when the disk is full), and no lock file of the settings
// writer is ever left beside the real file. path names the file in the error texts.
bool EditIniCopy(const QString& path, const QByteArray& content, const std::function<void(QSettings&)>& edit,
                 QByteArray* edited, QString* error)
{
    QTemporaryDir scratch;
    if (!scratch.isValid())
        return Fail(error, QStringLiteral("%1: no temporary folder to edit it in").arg(path));
    const QString copy = scratch.filePath(QStringLiteral("edit.ini"));
    if (!WriteThroughTemporary(copy, content, error))
        return false;
    {
        QSettings settings(copy, QSettings::IniFormat);
        if (settings.status() != QSettings::NoError)
            return Fail(error, QStringLiteral("%1 cannot be parsed; not replaced").arg(path));
        if (edit)
            edit(settings);
        settings.sync();
        if (settings.status() != QSettings::NoError)
            return Fail(error, QStringLiteral("%1: its copy in %2 could not be written").arg(path, copy));
    }
    return ReadWhole(copy, edited, error);
}

} // namespace

bool NewIniContent(const QString& path, const std::function<void(QSettings&)>& fill, QByteArray* content,
                   QString* error)
{
    return EditIniCopy(path, QByteArray(), fill, content, error);
}

bool SafeWriteIni(const QString& path, const std::function<void(QSettings&)>& edit, QString* error,
                  WriteFailure onFailure)
{
    if (path.isEmpty())
        return Fail(error, QStringLiteral("no path given"));
    UnwrittenFiles* unwritten = UnwrittenFiles::Instance();
    const UnwrittenFiles::PathLock lock = unwritten->LockPath(path);
    QByteArray content;
    // An earlier change that is still unwritten is the base of this one, whatever this write's mode,
    // so that no later write of the file drops it.
    const bool kept = unwritten->Content(path, &content);
    if (!kept) {
        if (ExistsButUnreadable(path))
            return Fail(error, QStringLiteral("%1 exists but cannot be read; not replaced").arg(path));
        if (!ReadWhole(path, &content, error))
            return false;
    }
    // Qt's INI reader decodes a serialised value trusting the lengths inside it (a damaged one asks for
    // gigabytes); such a file is left as it is rather than read.
    if (HoldsSerialisedVariant(content))
        return Fail(error,
                    QStringLiteral("%1 is damaged (it holds a serialised value); not replaced").arg(path));
    QByteArray edited;
    if (!EditIniCopy(path, content, edit, &edited, error))
        return false;
    if (onFailure == WriteFailure::Report && !kept)
        return WriteThroughTemporary(path, edited, error);
    // Written, it replaces what was kept; not written, it is kept in its place.
    return unwritten->WriteLocked(path, edited, error, RetryOf(onFailure));
}

QString WriteFailureReason(const QString& path, const QString& error)
{
    const QString prefix = path + QStringLiteral(": ");
    return error.startsWith(prefix) ? error.mid(prefix.size()) : error;
}

void SetWriteFaultForTests(std::function<int(const QString& path)> fault)
{
    std::lock_guard<std::mutex> lock(g_faultMutex);
    g_fault = std::move(fault);
}
