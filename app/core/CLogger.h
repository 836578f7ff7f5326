#pragma once
// Developers' diagnostic traces: the logger "MulitCLog" hands each record to up to 128 handlers;
// CFileLogHandler writes records to the standard error stream or to log files that roll over by
// size and are named by their start time ("<prefix>_YYYY_MM_DD_hh_mm_ss.log"). A log file is only ever
// this OS user's regular file (ownfiles::OpenOwnFileToAppend): a link at its name is never written
// through, and a name where something else stands gives the first free "<name>_<n>.log" beside it. The
// program's alarm and operation logs are a database, not this.
//
// Threads: every hand-out of a record and every change of the handler slots happens under the
// logger's mutex, so a handler driven by the logger is called by one thread at a time.
#include <QDateTime>
#include <QString>
#include <cstdarg>
#include <cstdint>
#include <mutex>
#include <sys/types.h>

enum LogLevel : int32_t {
    LOG_ALL = 0,
    LOG_FINEST = 1,
    LOG_FINER = 2,
    LOG_FINE = 3,
    LOG_CONFIG = 4,
    LOG_INFO = 5,
    LOG_WARNING = 6,
    LOG_SEVERE = 7,
    LOG_OFF = 8,
};

const char* LogLevelName(LogLevel level);

struct LogRecord {
    LogLevel level = LOG_ALL;
    QString loggerName;
    QString message;
    QString sourceFile;
    int64_t timeSec = 0;   // seconds since 1970 (UTC)
    int timeMs = 0;        // 0..999
    uint32_t sequence = 0; // set by the handler
    uint32_t sourceLine = 0;
};

class CLogHandler {
public:
    CLogHandler(LogLevel threshold, bool verbose) : m_verbose(verbose), m_threshold(threshold) {}
    virtual ~CLogHandler() = default;
    virtual bool Handle(LogRecord& record) = 0;

protected:
    bool m_verbose;
    uint32_t m_sequence = 0;
    LogLevel m_threshold;
};

class CFileLogHandler : public CLogHandler {
public:
    static constexpr size_t kBufferBytes = 102400;
    // The prefix must leave room for the 24 characters the file name adds within 255.
    static constexpr int kMaxPrefixChars = 231;
    // A write error other than a full disk opens a new file and tries again; after this many
    // failures in a row the handler gives up and stays silent.
    static constexpr int kMaxReopenAttempts = 3;
    // How many names a new file tries: "<prefix>_<time>.log", then "<prefix>_<time>_1.log", ...
    static constexpr int kMaxFileNames = 100;

    // toStdErr: write to the standard error stream; otherwise, unless the threshold is LOG_OFF,
    // create the prefix's folders and open a first file.
    CFileLogHandler(LogLevel threshold, const QString& prefix, int64_t maxFileBytes, bool toStdErr,
                    bool verbose);
    ~CFileLogHandler() override;

    bool Handle(LogRecord& record) override;
    // Writes the buffer to the file: 0 done (a short write keeps the rest), -1 nothing to write to,
    // -2 disk full (the handler then stays silent), -3 gave up after repeated write errors.
    int Flush();

    QString CurrentFileName() const { return m_fileName; }
    bool HasOpenFile() const { return m_fd >= 0 && m_fd != 2; }

    // The text of a record in the verbose or plain form.
    static QByteArray FormatRecord(const LogRecord& record, bool verbose);

protected:
    // Seams for tests: the system write and the local time that names a new file.
    virtual ssize_t WriteBytes(int fd, const char* data, size_t size);
    virtual QDateTime FileTimeNow() const { return QDateTime::currentDateTime(); }

    bool OpenNewFile();
    bool CreateFolders();
    void CloseFile();

private:
    void Append(const char* data, size_t size, size_t* taken);

    char* m_buffer = nullptr; // owned, kBufferBytes or none
    size_t m_capacity = 0;
    size_t m_used = 0;
    QString m_prefix;
    QString m_fileName;
    int m_fd = -1; // -1 none, 2 the standard error stream, else a log file
    int64_t m_maxFileBytes;
    bool m_diskFull = false;
    bool m_gaveUp = false;
};

class CLogger {
public:
    static constexpr int kMaxHandlers = 128;

    static CLogger* GetInstance();
    static void Release();

    int AddHandler(CLogHandler* handler); // 1 added or already present, -1 all slots taken
    CLogHandler* GetHandler(int slot);    // null outside 0..127
    CLogHandler* RemoveHandler(int slot); // the logger does not delete it
    bool Log(LogLevel level, const char* sourceFile, uint32_t sourceLine, const QString& message);
    bool LogFormat(LogLevel level, const char* sourceFile, uint32_t sourceLine, const char* format, ...)
        __attribute__((format(printf, 5, 6)));

private:
    CLogger();
    ~CLogger();
    void Dispatch(LogRecord& record);

    static CLogger* s_instance;
    QString m_name = QStringLiteral("MulitCLog");
    CLogHandler* m_slots[kMaxHandlers] = {};
    std::mutex m_mutex;
    CFileLogHandler* m_default = nullptr; // owned, slot 0
    char m_formatBuffer[1024];
};
