// The diagnostic file logger: thresholds and sequence numbers, the record forms, rolling files named
// by time and never written through a link, handler slots, and what a full disk or a persistent
// write error does.
#include <QtTest>
#include <cerrno>

#include "CLogger.h"

namespace {

// A handler whose clock and system write the test controls.
class TestHandler : public CFileLogHandler {
public:
    using CFileLogHandler::CFileLogHandler;
    // FileTimeNow returns this when it is valid and the real time otherwise, so setting it fixes
    // the name of each file opened after a switch.
    QDateTime clock;
    int failWith = 0;   // errno to fail writes with, 0 for real writes
    int failTimes = -1; // how many writes fail; -1 every one
    // Counts every call to WriteBytes, failed or not, so a test can prove that a later Handle made
    // no write attempt at all.
    int writeCalls = 0;
    // Counts calls to FileTimeNow.
    int opens = 0;

protected:
    // While failWith is set and failTimes is not 0, the call fails before touching fd. With
    // failTimes = 1, the first call drops it to 0 and fails, and every later call reaches the real
    // write.
    ssize_t WriteBytes(int fd, const char* data, size_t size) override
    {
        ++writeCalls;
        if (failWith && failTimes != 0) {
            if (failTimes > 0)
                --failTimes;
            errno = failWith;
            return -1;
        }
        return CFileLogHandler::WriteBytes(fd, data, size);
    }
    QDateTime FileTimeNow() const override
    {
        // FileTimeNow is const, so the counter is bumped through a cast.
        ++const_cast<TestHandler*>(this)->opens;
        return clock.isValid() ? clock : QDateTime::currentDateTime();
    }
};

// Builds one fixed record: 2024-03-01 10:20:30 local time plus 5 ms, which the verbose form shows
// as "10:20:30.5". The sequence is left for Handle to assign.
LogRecord Record(LogLevel level, const QString& message)
{
    LogRecord r;
    r.level = level;
    r.loggerName = "MulitCLog";
    r.message = message;
    r.sourceFile = "a.cpp";
    r.sourceLine = 12;
    r.timeSec = QDateTime(QDate(2024, 3, 1), QTime(10, 20, 30)).toSecsSinceEpoch();
    r.timeMs = 5;
    return r;
}

// Gives an empty array when the file cannot be opened, so a missing file fails the comparison.
QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

class TstLogger : public QObject {
    Q_OBJECT
private slots:
    void verboseAndPlainForms()
    {
        LogRecord r = Record(LOG_WARNING, "disk slow");
        r.sequence = 4;
        QCOMPARE(
            CFileLogHandler::FormatRecord(r, true),
            QByteArray("Logger name: MulitCLog\nLevel: WARNING\nTime: 01/03/2024 10:20:30.5\nSequence: 4\n"
                       "Source file: a.cpp\nSource line: 12\nMessage: disk slow\n\n"));
        // The plain form is the message and a newline only.
        QCOMPARE(CFileLogHandler::FormatRecord(r, false), QByteArray("disk slow\n"));
    }

    void thresholdAndSequence()
    {
        QTemporaryDir dir;
        // The level is the threshold, the path is the base name, and the limit is 1 MiB. With the
        // two flags false, records are written in the plain form.
        TestHandler h(LOG_INFO, dir.filePath("sub/dir/Trace"), 1 << 20, false, false);
        QVERIFY(h.HasOpenFile()); // folders made, first file open
        LogRecord low = Record(LOG_CONFIG, "dropped");
        LogRecord a = Record(LOG_INFO, "first");
        LogRecord b = Record(LOG_SEVERE, "second");
        // A record below the threshold is dropped, yet Handle still reports success.
        QVERIFY(h.Handle(low));
        QVERIFY(h.Handle(a));
        QVERIFY(h.Handle(b));
        QCOMPARE(a.sequence, 0u);
        QCOMPARE(b.sequence, 1u); // the dropped record took no number
        QCOMPARE(ReadAll(h.CurrentFileName()), QByteArray("first\nsecond\n"));
        QVERIFY(QFileInfo(h.CurrentFileName()).fileName().startsWith("Trace_"));
        QVERIFY(h.CurrentFileName().endsWith(".log"));
    }

    void rollsOverBySizeIntoTimeNamedFiles()
    {
        QTemporaryDir dir;
        // A 20-byte limit, so a single short record fills the file.
        TestHandler h(LOG_ALL, dir.filePath("Roll"), 20, false, false);
        const QString first = h.CurrentFileName();
        h.clock = QDateTime(QDate(2031, 1, 2), QTime(3, 4, 5));
        LogRecord r = Record(LOG_INFO, "0123456789abcdefghij"); // 21 bytes: reaches the limit
        QVERIFY(h.Handle(r));
        // The new name is the base, then "_", then the clock as yyyy_MM_dd_hh_mm_ss, then ".log".
        // The full record stays in the first file.
        QCOMPARE(h.CurrentFileName(), dir.filePath("Roll_2031_01_02_03_04_05.log"));
        LogRecord next = Record(LOG_INFO, "next");
        QVERIFY(h.Handle(next));
        QCOMPARE(ReadAll(first), QByteArray("0123456789abcdefghij\n"));
        QCOMPARE(ReadAll(h.CurrentFileName()), QByteArray("next\n"));

        // A switch within the same second reopens the same name and goes on appending to it.
        LogRecord big = Record(LOG_INFO, QString(30, 'x'));
        // "next\n" (5 bytes) plus 31 bytes passes the 20-byte limit again. The clock has not
        // moved, so the switch lands on the same name and appends.
        QVERIFY(h.Handle(big));
        QCOMPARE(h.CurrentFileName(), dir.filePath("Roll_2031_01_02_03_04_05.log"));
        QVERIFY(h.Handle(next));
        QCOMPARE(ReadAll(h.CurrentFileName()), "next\n" + QByteArray(30, 'x') + "\nnext\n");
    }

    // A log file is only ever this user's own regular file: what else stands at a file's name (a link
    // to another file, a dangling link, a folder) is left as it is, and the log goes to the first free
    // numbered name beside it.
    void neverWritesThroughWhatStandsAtItsName_data()
    {
        // Each row names what stands at the name the rollover will pick.
        QTest::addColumn<QString>("inPlace");
        QTest::newRow("link to a file") << "link";
        QTest::newRow("dangling link") << "dangling";
        QTest::newRow("folder") << "folder";
    }
    void neverWritesThroughWhatStandsAtItsName()
    {
        QFETCH(QString, inPlace);
        QTemporaryDir dir;
        const QString target = dir.filePath("notes.txt");
        // Only the link row creates notes.txt. The dangling row links to a name that does not
        // exist.
        if (inPlace == QLatin1String("link")) {
            QFile notes(target);
            QVERIFY(notes.open(QIODevice::WriteOnly));
            notes.write("notes");
        }
        // Built before the obstacle exists, so the first file opens normally under the real time.
        TestHandler h(LOG_ALL, dir.filePath("Roll"), 20, false, false);
        h.clock = QDateTime(QDate(2031, 1, 2), QTime(3, 4, 5));
        const QString taken = dir.filePath("Roll_2031_01_02_03_04_05.log");
        // The obstacle occupies the exact name the clock will produce at the switch.
        if (inPlace == QLatin1String("folder"))
            QVERIFY(QDir(dir.path()).mkdir(QFileInfo(taken).fileName()));
        else
            QVERIFY(QFile::link(target, taken));
        LogRecord r = Record(LOG_INFO, "0123456789abcdefghij"); // reaches the limit: a new file
        QVERIFY(h.Handle(r));
        LogRecord next = Record(LOG_INFO, "next");
        QVERIFY(h.Handle(next));
        // The first free name puts "_1" before ".log".
        QCOMPARE(h.CurrentFileName(), dir.filePath("Roll_2031_01_02_03_04_05_1.log"));
        QCOMPARE(ReadAll(h.CurrentFileName()), QByteArray("next\n"));
        QCOMPARE(QFileInfo(h.CurrentFileName()).isSymLink(), false);
        // The link's target is left unread and unchanged, and no dangling target gets created.
        if (inPlace == QLatin1String("link"))
            QCOMPARE(ReadAll(target), QByteArray("notes"));
        else
            QVERIFY(!QFileInfo::exists(target));
        QVERIFY(inPlace == QLatin1String("folder") ? QFileInfo(taken).isDir() : QFileInfo(taken).isSymLink());
    }

    void longRecordIsWrittenWhole()
    {
        QTemporaryDir dir;
        // A 1 GiB limit rules out any rollover, so only the buffer size matters here.
        TestHandler h(LOG_ALL, dir.filePath("Long"), int64_t(1) << 30, false, false);
        // Three times the buffer, so one record cannot fit in a single buffer fill.
        const QString text(int(3 * CFileLogHandler::kBufferBytes), 'L');
        LogRecord r = Record(LOG_INFO, text);
        QVERIFY(h.Handle(r));
        LogRecord end = Record(LOG_INFO, "end");
        QVERIFY(h.Handle(end));
        QCOMPARE(ReadAll(h.CurrentFileName()), text.toUtf8() + "\nend\n");
    }

    void diskFullStopsWriting()
    {
        QTemporaryDir dir;
        TestHandler h(LOG_ALL, dir.filePath("Full"), 1 << 20, false, false);
        h.failWith = ENOSPC;
        LogRecord r = Record(LOG_INFO, "x");
        // The failing write makes Handle return false and closes the file.
        QVERIFY(!h.Handle(r));
        QVERIFY(!h.HasOpenFile());
        const int calls = h.writeCalls;
        // After ENOSPC, Handle returns true without calling WriteBytes again.
        QVERIFY(h.Handle(r)); // silent from now on
        QCOMPARE(h.writeCalls, calls);
    }

    void persistentWriteErrorGivesUp()
    {
        QTemporaryDir dir;
        TestHandler h(LOG_ALL, dir.filePath("Broken"), 1 << 20, false, false);
        h.failWith = EIO;
        LogRecord r = Record(LOG_INFO, "x");
        QVERIFY(!h.Handle(r));
        // One first write plus one write after each reopen attempt, each failing with EIO.
        QCOMPARE(h.writeCalls, 1 + CFileLogHandler::kMaxReopenAttempts);
        QVERIFY(!h.HasOpenFile());
        const int calls = h.writeCalls;
        for (int i = 0; i < 10; ++i)
            QVERIFY(h.Handle(r));
        QCOMPARE(h.writeCalls, calls); // no endless reopening
    }

    void transientWriteErrorRecovers()
    {
        QTemporaryDir dir;
        TestHandler h(LOG_ALL, dir.filePath("Blip"), 1 << 20, false, false);
        h.clock = QDateTime(QDate(2030, 5, 5), QTime(5, 5, 5));
        h.failWith = EIO;
        h.failTimes = 1; // one failure, then writes work again: the record lands in a new file
        LogRecord r = Record(LOG_INFO, "again");
        // The first write fails, the handler reopens a file named by the clock, and the retry
        // succeeds, so Handle returns true.
        QVERIFY(h.Handle(r));
        QCOMPARE(h.CurrentFileName(), dir.filePath("Blip_2030_05_05_05_05_05.log"));
        QCOMPARE(ReadAll(h.CurrentFileName()), QByteArray("again\n"));
    }

    void offAndStdErrHandlers()
    {
        QTemporaryDir dir;
        // With LOG_OFF no file is created, even with the last flag set.
        CFileLogHandler off(LOG_OFF, dir.filePath("Off"), 100, false, true);
        LogRecord r = Record(LOG_SEVERE, "x");
        QVERIFY(off.Handle(r));
        QVERIFY(!off.HasOpenFile());
        QVERIFY(QDir(dir.path()).entryList(QDir::Files).isEmpty());

        // An empty path with the fourth flag set makes a handler that writes to the standard error
        // stream.
        CFileLogHandler err(LOG_ALL, QString(), 100, true, false);
        QVERIFY(err.Handle(r));
        QCOMPARE(err.Flush(), -1); // nothing buffered for the standard error stream
    }

    void loggerSlots()
    {
        QTemporaryDir dir;
        // The default handler's folder "log" is made relative to the current folder, so the test
        // moves into a scratch folder before the singleton exists.
        const QString cwd = QDir::currentPath();
        QDir::setCurrent(dir.path());
        // The first GetInstance creates the singleton with a default handler in slot 0.
        CLogger* logger = CLogger::GetInstance();
        QVERIFY(QDir(dir.filePath("log")).exists()); // the default handler's folder
        QVERIFY(logger->GetHandler(0));
        // Indices outside the slots give nullptr rather than failing.
        QCOMPARE(logger->GetHandler(128), nullptr);
        QCOMPARE(logger->RemoveHandler(-1), nullptr);

        std::vector<std::unique_ptr<CFileLogHandler>> handlers;
        // Fills slots 1 to kMaxHandlers - 1 in order. AddHandler returns 1 for each success.
        for (int i = 1; i < CLogger::kMaxHandlers; ++i) {
            handlers.push_back(std::make_unique<CFileLogHandler>(LOG_OFF, QString(), 0, false, false));
            QCOMPARE(logger->AddHandler(handlers.back().get()), 1);
        }
        CFileLogHandler extra(LOG_OFF, QString(), 0, false, false);
        // Once every slot is taken, AddHandler returns -1.
        QCOMPARE(logger->AddHandler(&extra), -1);
        QCOMPARE(logger->AddHandler(handlers.front().get()), 1); // already present: no second slot
        // handlers[0] went into slot 1, so slot 5 holds handlers[4].
        QCOMPARE(logger->RemoveHandler(5), handlers[4].get());
        QCOMPARE(logger->AddHandler(&extra), 1);
        QCOMPARE(logger->GetHandler(5), &extra);

        // Takes a printf-style format, so the message becomes "value 42 of x".
        QVERIFY(logger->LogFormat(LOG_INFO, "f.cpp", 7, "value %d of %s", 42, "x"));
        // The test's handlers and extra die at the end of this scope, so they are taken out of the
        // singleton first.
        for (int i = 1; i < CLogger::kMaxHandlers; ++i)
            logger->RemoveHandler(i);
        // Release leaves exactly one file from the default handler, written in the verbose form
        // that the checks below read.
        CLogger::Release();
        const QStringList files = QDir(dir.filePath("log")).entryList(QDir::Files);
        QCOMPARE(files.size(), 1);
        QVERIFY(files[0].startsWith("ClienetLog_"));
        const QByteArray text = ReadAll(dir.filePath("log/" + files[0]));
        QVERIFY(text.contains("Message: value 42 of x\n"));
        QVERIFY(text.contains("Source line: 7\n"));
        QDir::setCurrent(cwd);
    }
};

QTEST_GUILESS_MAIN(TstLogger)
#include "tst_logger.moc"
