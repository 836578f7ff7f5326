// The crash report: a child process that faults writes Test.dmp into its current directory with the
// signal, a backtrace and its memory map, and still ends by the signal.
#include <QtTest>
#include <csignal>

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
    }
};

QTEST_GUILESS_MAIN(TstCrash)
#include "tst_crash.moc"
