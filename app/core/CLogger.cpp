/*
 * Builds diagnostic log records and hands each one, under one mutex, to every filled handler slot.
 * The file handler formats each record, copies it into a fixed buffer and writes the buffer out
 * straight away. After each write it checks the file size and starts a new time-named file once
 * the size reaches the limit. Write errors close the file and open a new one, a full disk silences
 * the handler, and repeated failures make it give up. The logger owns only its default handler in
 * slot 0; any other handler it is given stays owned by the caller.
 */
#include "CLogger.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "OwnFiles.h"

const char* LogLevelName(LogLevel level)
{
    static const char* const kNames[] = {"ALL",  "FINEST",  "FINER",  "FINE", "CONFIG",
                                         "INFO", "WARNING", "SEVERE", "OFF"};
    // Values outside LOG_ALL..LOG_OFF give "?" rather than reading past the table.
    return level >= LOG_ALL && level <= LOG_OFF ? kNames[level] : "?";
}

// ---- CFileLogHandler ---------------------------------------------------------------------------

CFileLogHandler::CFileLogHandler(LogLevel threshold, const QString& prefix, int64_t maxFileBytes,
                                 bool toStdErr, bool verbose)
    : CLogHandler(threshold, verbose), m_prefix(prefix.left(kMaxPrefixChars)), m_maxFileBytes(maxFileBytes)
{
    if (toStdErr) {
        // In standard-error mode no buffer is allocated; Handle writes each text directly.
        m_fd = 2;
        return;
    }
    // With LOG_OFF no file is opened and no buffer is made, so Handle does nothing.
    if (threshold == LOG_OFF)
        return;
    if (CreateFolders())
        OpenNewFile();
    // The buffer is allocated even when the folders or the file could not be made. Handle then
    // stays silent because m_fd is -1.
    m_buffer = new char[kBufferBytes];
    m_capacity = kBufferBytes;
}

CFileLogHandler::~CFileLogHandler()
{
    if (HasOpenFile())
        Flush();
    CloseFile();
    delete[] m_buffer;
}

ssize_t CFileLogHandler::WriteBytes(int fd, const char* data, size_t size)
{
    return ::write(fd, data, size);
}

void CFileLogHandler::CloseFile()
{
    // Descriptor 2 is never closed and stays set, so standard-error mode survives CloseFile.
    if (m_fd >= 0 && m_fd != 2)
        ::close(m_fd);
    if (m_fd != 2)
        m_fd = -1;
}

bool CFileLogHandler::CreateFolders()
{
    for (qsizetype i = 0; i < m_prefix.size(); ++i) {
        const QChar c = m_prefix.at(i);
        // Each separator after the first character ends one parent folder. For "./log/ClienetLog"
        // this checks "." and then "./log". The last part is a name prefix, not a folder.
        if ((c != QLatin1Char('/') && c != QLatin1Char('\\')) || i == 0)
            continue;
        const QString folder = m_prefix.left(i);
        if (!QDir(folder).exists() && !QDir().mkdir(folder))
            return false;
    }
    return true;
}

bool CFileLogHandler::OpenNewFile()
{
    const QDateTime now = FileTimeNow();
    const QDate d = now.date();
    const QTime t = now.time();
    // The local start time, to the second, completes the name, so two files opened in the same
    // second share it.
    const QString first = QString::asprintf("%s_%02d_%02d_%02d_%02d_%02d_%02d.log", qPrintable(m_prefix),
                                            d.year(), d.month(), d.day(), t.hour(), t.minute(), t.second());
    const std::string folder = QFile::encodeName(QFileInfo(first).path()).toStdString() + "/";
    const std::string name = QFile::encodeName(QFileInfo(first).fileName()).toStdString();
    // The name's own file of this user goes on (a switch within one second); a name where something
    // else stands (a link, a folder, another user's file) gives the next numbered name.
    for (int n = 0; n < kMaxFileNames; ++n) {
        const std::string path = folder + ownfiles::NumberedName(name, n);
        const int fd = ownfiles::OpenOwnFileToAppend(path, 0644);
        if (fd >= 0) {
            m_fd = fd;
            // The first name keeps the QString form; numbered names are decoded back from the path
            // that was opened.
            m_fileName = n == 0 ? first : QFile::decodeName(QByteArray::fromStdString(path));
            return true;
        }
        // Only these errors mean "something else holds this name" and move on to the next number;
        // any other error stops the search.
        if (errno != ELOOP && errno != EPERM && errno != EISDIR && errno != ENXIO && errno != EACCES)
            return false;
    }
    return false;
}

void CFileLogHandler::Append(const char* data, size_t size, size_t* taken)
{
    const size_t room = m_capacity - m_used;
    const size_t n = size < room ? size : room;
    std::memcpy(m_buffer + m_used, data, n);
    m_used += n;
    *taken = n;
}

int CFileLogHandler::Flush()
{
    int failures = 0;
    for (;;) {
        if (m_fd < 0 || m_fd == 2 || !m_buffer)
            return -1;
        if (m_used == 0)
            return 0;
        const ssize_t n = WriteBytes(m_fd, m_buffer, m_used);
        if (n >= 0) {
            // A short write keeps the unwritten tail at the buffer's start and still reports
            // success.
            std::memmove(m_buffer, m_buffer + n, m_used - static_cast<size_t>(n));
            m_used -= static_cast<size_t>(n);
            return 0;
        }
        const int error = errno;
        CloseFile();
        if (error == ENOSPC) {
            m_diskFull = true;
            return -2;
        }
        // A persistent error (a broken medium, a revoked folder) must not make every record spin
        // through new files forever.
        if (++failures > kMaxReopenAttempts || !OpenNewFile()) {
            m_gaveUp = true;
            return -3;
        }
    }
}

QByteArray CFileLogHandler::FormatRecord(const LogRecord& record, bool verbose)
{
    if (!verbose)
        return record.message.toUtf8() + '\n';
    // The date and time come from local time, with the milliseconds appended after the trailing
    // dot.
    const time_t secs = static_cast<time_t>(record.timeSec);
    struct tm local;
    localtime_r(&secs, &local);
    char when[64];
    std::strftime(when, sizeof when, "%d/%m/%Y %H:%M:%S.", &local);
    QByteArray text;
    text += "Logger name: " + record.loggerName.toUtf8();
    text += "\nLevel: ";
    text += LogLevelName(record.level);
    text += "\nTime: ";
    text += when;
    text += QByteArray::number(record.timeMs);
    text += "\nSequence: " + QByteArray::number(record.sequence);
    text += "\nSource file: " + record.sourceFile.toUtf8();
    text += "\nSource line: " + QByteArray::number(record.sourceLine);
    text += "\nMessage: " + record.message.toUtf8();
    text += "\n\n";
    return text;
}

bool CFileLogHandler::Handle(LogRecord& record)
{
    if (m_threshold == LOG_OFF || record.level < m_threshold)
        return true;
    // Each handler stamps its own counter, so one record carries different sequence numbers in
    // different handlers.
    record.sequence = m_sequence++;
    const QByteArray text = FormatRecord(record, m_verbose);

    if (m_fd == 2) {
        const ssize_t n = WriteBytes(2, text.constData(), static_cast<size_t>(text.size()));
        // True only when the whole text was written in one call.
        return n == text.size();
    }
    if (m_fd < 0 || m_diskFull || m_gaveUp || !m_buffer)
        return true;

    const size_t size = static_cast<size_t>(text.size());
    size_t done = 0;
    size_t taken = 0;
    Append(text.constData(), size, &taken);
    done += taken;
    if (Flush() < 0)
        return false;
    if (HasOpenFile()) {
        struct stat st;
        // Rollover happens after the flush, so a file can grow past the limit by up to one record
        // before a new one is opened.
        if (::fstat(m_fd, &st) == 0 && st.st_size >= m_maxFileBytes) {
            CloseFile();
            OpenNewFile();
        }
    }
    // A text longer than the buffer's free space twice over is written in further rounds; what is
    // left then stays in the buffer and goes out with the next record.
    while (size - done > m_capacity - m_used && HasOpenFile()) {
        Append(text.constData() + done, size - done, &taken);
        done += taken;
        if (Flush() < 0)
            return false;
    }
    Append(text.constData() + done, size - done, &taken);
    return true;
}

// ---- CLogger -----------------------------------------------------------------------------------

CLogger* CLogger::s_instance = nullptr;

CLogger* CLogger::GetInstance()
{
    if (!s_instance)
        s_instance = new CLogger();
    return s_instance;
}

void CLogger::Release()
{
    delete s_instance;
    s_instance = nullptr;
}

CLogger::CLogger()
{
    // The default handler logs every level, verbosely, into ./log, starting a new file at 1 MiB.
    m_default = new CFileLogHandler(LOG_ALL, QStringLiteral("./log/ClienetLog"), 1048576, false, true);
    m_slots[0] = m_default;
}

CLogger::~CLogger()
{
    // Only the default handler is deleted, and only while it still sits in the logger's keeping.
    delete m_default;
}

int CLogger::AddHandler(CLogHandler* handler)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // A handler already present reports success without taking a second slot; the slot it uses is
    // not returned.
    for (CLogHandler* h : m_slots)
        if (h == handler)
            return 1;
    for (CLogHandler*& slot : m_slots)
        if (!slot) {
            slot = handler;
            return 1;
        }
    return -1;
}

CLogHandler* CLogger::GetHandler(int slot)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return slot >= 0 && slot < kMaxHandlers ? m_slots[slot] : nullptr;
}

CLogHandler* CLogger::RemoveHandler(int slot)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (slot < 0 || slot >= kMaxHandlers)
        return nullptr;
    CLogHandler* handler = m_slots[slot];
    m_slots[slot] = nullptr;
    if (handler == m_default)
        m_default = nullptr; // the caller owns it now
    return handler;
}

void CLogger::Dispatch(LogRecord& record)
{
    // Called with the mutex held, so each handler's Handle runs one call at a time.
    for (CLogHandler* h : m_slots)
        if (h)
            h->Handle(record);
}

namespace {
LogRecord MakeRecord(LogLevel level, const QString& name, const char* sourceFile, uint32_t sourceLine)
{
    LogRecord record;
    record.level = level;
    record.loggerName = name;
    record.sourceFile = QString::fromUtf8(sourceFile ? sourceFile : "");
    record.sourceLine = sourceLine;
    const qint64 ms = QDateTime::currentMSecsSinceEpoch();
    // For example, 5,123 ms since the epoch gives timeSec 5 and timeMs 123.
    record.timeSec = ms / 1000;
    record.timeMs = static_cast<int>(ms % 1000);
    return record;
}
} // namespace

bool CLogger::Log(LogLevel level, const char* sourceFile, uint32_t sourceLine, const QString& message)
{
    LogRecord record = MakeRecord(level, m_name, sourceFile, sourceLine);
    record.message = message;
    std::lock_guard<std::mutex> lock(m_mutex);
    Dispatch(record);
    return true;
}

bool CLogger::LogFormat(LogLevel level, const char* sourceFile, uint32_t sourceLine, const char* format, ...)
{
    LogRecord record = MakeRecord(level, m_name, sourceFile, sourceLine);
    std::lock_guard<std::mutex> lock(m_mutex);
    va_list args;
    va_start(args, format);
    // Formatting into the shared member buffer happens inside the lock. Messages longer than 1,023
    // bytes are cut off.
    std::vsnprintf(m_formatBuffer, sizeof m_formatBuffer, format, args);
    va_end(args);
    record.message = QString::fromUtf8(m_formatBuffer);
    Dispatch(record);
    return true;
}
