// The crash report: a child process that faults writes Test.dmp into its current directory with the
// signal, a backtrace and its memory map, readable by its owner only, never through a link at the
// name, and still ends by the signal.
#include <QtTest>
#include <csignal>
#include <sys/inotify.h>
#include <unistd.h>

#include "OwnFiles.h"

class TstCrash : public QObject {
    Q_OBJECT
private slots:
    void faultWritesReport_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<int>("signal");
        QTest::addColumn<QString>("name");
        QTest::newRow("null pointer") << "segv" << int(SIGSEGV) << "SIGSEGV";
        QTest::newRow("abort") << "abort" << int(SIGABRT) << "SIGABRT";
        QTest::newRow("division by zero") << "fpe" << int(SIGFPE) << "SIGFPE";
        QTest::newRow("stack overflow") << "overflow" << int(SIGSEGV) << "SIGSEGV";
        QTest::newRow("worker thread") << "thread" << int(SIGSEGV) << "SIGSEGV";
    }
    void faultWritesReport()
    {
        QFETCH(QString, how);
        QFETCH(int, signal);
        QFETCH(QString, name);
        QTemporaryDir dir;
        // An older report is replaced, not appended to.
        QFile old(dir.filePath("Test.dmp"));
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write(QByteArray(200000, 'x'));
        old.close();

        QProcess child;
        child.setWorkingDirectory(dir.path());
        child.start(QStringLiteral(CRASH_CHILD), {how});
        QVERIFY(child.waitForFinished(20000));
        QCOMPARE(child.exitStatus(), QProcess::CrashExit);

        QFile report(dir.filePath("Test.dmp"));
        QVERIFY(report.open(QIODevice::ReadOnly));
        const QByteArray text = report.readAll();
        QVERIFY2(text.startsWith("Zorvik crash report\n"), text.left(200).constData());
        QVERIFY(text.contains(QStringLiteral("Signal: %1 (%2)").arg(signal).arg(name).toUtf8()));
        QVERIFY(text.contains("\nBacktrace:\n"));
        QVERIFY(text.contains("crash_child")); // a frame of the faulting program
        QVERIFY(text.contains("\nMaps:\n"));
        QVERIFY(text.contains("[stack]"));
        QVERIFY(!text.contains("xxxxxxxx"));
        QCOMPARE(QFileInfo(report).permissions() & (QFile::ReadOther | QFile::WriteOther | QFile::ReadGroup),
                 QFile::Permissions());
    }

    // The report is never written through a link at its name: the link itself is replaced by the
    // report, and what it names stays as it was (or is never made). Where no file can take the name (a
    // folder stands there), no report is written and nothing is left behind.
    void reportNeverFollowsALink_data()
    {
        QTest::addColumn<QString>("inPlace");
        QTest::addColumn<bool>("written");
        QTest::newRow("link to a file") << "link" << true;
        QTest::newRow("dangling link") << "dangling" << true;
        QTest::newRow("folder") << "folder" << false;
    }
    void reportNeverFollowsALink()
    {
        QFETCH(QString, inPlace);
        QFETCH(bool, written);
        QTemporaryDir dir;
        const QString target = dir.filePath("notes.txt");
        const QString name = dir.filePath("Test.dmp");
        if (inPlace == QLatin1String("link")) {
            QFile notes(target);
            QVERIFY(notes.open(QIODevice::WriteOnly));
            notes.write("the operator's notes");
            notes.close();
        }
        if (inPlace == QLatin1String("folder"))
            QVERIFY(QDir(dir.path()).mkdir("Test.dmp"));
        else
            QVERIFY(QFile::link(target, name));

        QProcess child;
        child.setWorkingDirectory(dir.path());
        child.start(QStringLiteral(CRASH_CHILD), {QStringLiteral("segv")});
        QVERIFY(child.waitForFinished(20000));
        QCOMPARE(child.exitStatus(), QProcess::CrashExit);

        if (inPlace == QLatin1String("link")) {
            QFile notes(target);
            QVERIFY(notes.open(QIODevice::ReadOnly));
            QCOMPARE(notes.readAll(), QByteArray("the operator's notes"));
        } else {
            QVERIFY(!QFileInfo::exists(target));
        }
        const QFileInfo report(name);
        QVERIFY(!report.isSymLink());
        QCOMPARE(report.isFile(), written);
        if (written) {
            QFile file(name);
            QVERIFY(file.open(QIODevice::ReadOnly));
            QVERIFY(file.readAll().startsWith("Zorvik crash report\nSignal: 11 (SIGSEGV)"));
        }
        // Nothing but what the test made and the report.
        QStringList expected{QStringLiteral("Test.dmp")};
        if (inPlace == QLatin1String("link"))
            expected << QStringLiteral("notes.txt");
        expected.sort();
        QCOMPARE(
            QDir(dir.path())
                .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name),
            expected);
    }

    // The report is written under a hidden name that the start-up recovery knows as a partial file
    // of the crashed process (ownfiles::ParseOwnName), so that one the handler cannot finish or
    // rename is removed at the next start, never left for good. Seen by the names made in the folder.
    void reportIsWrittenUnderANameTheRecoveryKnows()
    {
        QTemporaryDir dir;
        const int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        QVERIFY(watch >= 0);
        QVERIFY(::inotify_add_watch(watch, QFile::encodeName(dir.path()).constData(), IN_CREATE) >= 0);
        QProcess child;
        child.setWorkingDirectory(dir.path());
        child.start(QStringLiteral(CRASH_CHILD), {QStringLiteral("segv")});
        QVERIFY(child.waitForStarted(20000));
        const qint64 pid = child.processId();
        QVERIFY(child.waitForFinished(20000));
        QCOMPARE(child.exitStatus(), QProcess::CrashExit);
        QStringList made;
        alignas(struct inotify_event) char events[64 * 1024];
        const ssize_t n = ::read(watch, events, sizeof events);
        ::close(watch);
        for (ssize_t at = 0; at < n;) {
            const auto* event = reinterpret_cast<const struct inotify_event*>(events + at);
            if (event->len > 0)
                made << QString::fromLocal8Bit(event->name);
            at += ssize_t(sizeof(struct inotify_event) + event->len);
        }
        QCOMPARE(made.size(), 1);
        ownfiles::OwnName own;
        QVERIFY2(ownfiles::ParseOwnName(QFile::encodeName(made[0]).toStdString(), &own), qPrintable(made[0]));
        QCOMPARE(int(own.kind), int(ownfiles::OwnName::Kind::Partial));
        QCOMPARE(QString::fromStdString(own.finalName), QStringLiteral("Test.dmp"));
        QCOMPARE(qint64(own.pid), pid);
        QVERIFY(own.numbered);
        QVERIFY(QFileInfo(dir.filePath("Test.dmp")).isFile());
    }
};

QTEST_GUILESS_MAIN(TstCrash)
#include "tst_crash.moc"
