// A test process that ends without stopping its devsim (killed, aborted, or ended at once as a
// sanitizer ends a process, with no destructor run) takes the devsim with it, so no devsim is left
// running and holding ctest's output pipe open. The test runs itself again as a child that starts a
// devsim through DevsimProcess and writes the devsim's process id, ends that child in each way, and
// waits for the devsim to be gone.
#include "DevsimProcess.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QtTest>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace {

// The child's way to end: "kill" waits for the parent's SIGKILL.
int RunChild(const QByteArray& how)
{
    DevsimProcess sim;
    if (!sim.start(
            DevsimProcess::singleDevice(QStringLiteral("nvr"), QStringLiteral("type=nvr\ndigital=1\n")))) {
        std::printf("ERROR %s\n", qPrintable(sim.error()));
        return 2;
    }
    std::printf("DEVSIM %lld\n", sim.processId());
    std::fflush(stdout);
    if (how == "abort")
        std::abort();
    if (how == "exit")
        std::_Exit(66); // a sanitizer's end: no destructor runs
    for (;;)
        pause();
}

// The process runs: it exists and is not a zombie left for its new parent to collect.
bool Running(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    const QByteArray text = stat.readAll();
    const int close = text.lastIndexOf(')');
    return close > 0 && text.size() > close + 2 && text.at(close + 2) != 'Z';
}

} // namespace

class TstDevsimProcess : public QObject {
    Q_OBJECT

private slots:
    void devsimEndsWithItsTest_data()
    {
        QTest::addColumn<QByteArray>("how");
        QTest::newRow("killed") << QByteArray("kill");
        QTest::newRow("aborted") << QByteArray("abort");
        QTest::newRow("ended without destructors") << QByteArray("exit");
    }
    void devsimEndsWithItsTest()
    {
        QFETCH(QByteArray, how);
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--child"), QString::fromLatin1(how)});
        QVERIFY2(child.waitForStarted(), qPrintable(child.errorString()));
        QByteArray out;
        QElapsedTimer clock;
        clock.start();
        // devsim's start bound and then some (a sanitizer build on a busy machine starts slowly).
        while (!out.contains('\n') && clock.elapsed() < 150000 && child.state() == QProcess::Running)
            if (child.waitForReadyRead(200))
                out += child.readAllStandardOutput();
        out += child.readAllStandardOutput();
        QVERIFY2(out.startsWith("DEVSIM "), out.constData());
        const qint64 devsim = out.mid(7).trimmed().toLongLong();
        QVERIFY(devsim > 0);
        // Whatever the outcome, no devsim of this test stays behind.
        const auto reap = qScopeGuard([devsim] {
            if (Running(devsim))
                ::kill(pid_t(devsim), SIGKILL);
        });
        QVERIFY(Running(devsim));

        if (how == "kill")
            ::kill(pid_t(child.processId()), SIGKILL);
        QVERIFY(child.waitForFinished(30000));
        QCOMPARE(child.exitStatus(), how == "exit" ? QProcess::NormalExit : QProcess::CrashExit);
        // The kernel kills devsim as its parent ends; the bound only covers a busy machine.
        QVERIFY2(QTest::qWaitFor([&] { return !Running(devsim); }, 10000),
                 qPrintable(QStringLiteral("devsim %1 outlived its test").arg(devsim)));
    }
};

int main(int argc, char** argv)
{
    if (argc == 3 && qstrcmp(argv[1], "--child") == 0) {
        QCoreApplication app(argc, argv);
        return RunChild(QByteArray(argv[2]));
    }
    QCoreApplication app(argc, argv);
    TstDevsimProcess test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_devsim_process.moc"
