// The ThreadSanitizer suppressions hide only Qt's own hand-over between threads: this test runs itself
// again as a child that races on purpose, with the suppressions the other tests use, and reads the
// child's report. A race in a functor that QMetaObject::invokeMethod runs on its own thread, a race on
// a value a queued signal carries, and a race on the value a slot takes by value (copied inside Qt's
// slot-object template) are reported; a functor and a signal queued across threads by a thread that
// has ended are not, nor is Qt's own hand-over of a functor's slot object, made on one thread and
// called on another, which the sanitizer cannot see ordered. A thread of ours deleted after
// isFinished() without wait(), while the wait condition it woke as it ended dies with it, is reported
// where the sanitizer checks the calls made inside Qt (the file hides no wait condition's end); under
// the options every test runs with, Qt's own end of a waited thread stays silent. Only a
// ThreadSanitizer build checks anything.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QMetaObject>
#include <QMutex>
#include <QProcess>
#include <QProcessEnvironment>
#include <QThread>
#include <QWaitCondition>
#include <QtTest>
#include <atomic>
#include <thread>

// Shared on purpose between the child's threads (outside any namespace, so no store is dropped).
int g_shared = 0;

namespace {

struct Payload {
    int values[4] = {};
};

class Sender : public QObject {
    Q_OBJECT
signals:
    void sent(const Payload& payload);
};

Payload g_payload;

// A thread that tells its waiters it is done as it ends, through a wait condition it owns.
class SignallingThread : public QThread {
public:
    QMutex mutex;
    QWaitCondition done;
    bool ended = false;

protected:
    void run() override { SignalTheWaiters(); }

private:
    // Out of line, each: a report of the wake then names SignalTheWaiters (a report names the caller of
    // each function of ours on the stack, and the wake itself lies in uninstrumented Qt).
    Q_NEVER_INLINE void SignalTheWaiters()
    {
        QMutexLocker lock(&mutex);
        ended = true;
        Wake();
    }
    Q_NEVER_INLINE void Wake() { done.wakeAll(); }
};

// The child's work, by name; returns its exit code (ThreadSanitizer's own, 66, when it reported).
int RunChild(const QString& mode)
{
    QObject receiver;
    if (mode == QLatin1String("functor")) {
        // Written by another thread and, unordered with it, by a functor invokeMethod runs at once.
        std::thread other([] { g_shared = 1; });
        QMetaObject::invokeMethod(&receiver, [] { g_shared = 2; });
        other.join();
        return g_shared == 0 ? 1 : 0;
    }
    if (mode == QLatin1String("unwaited") || mode == QLatin1String("waited")) {
        // unwaited: deleted once isFinished() says so, without wait(): nothing the sanitizer sees orders
        // the thread's last wake before the wait condition's end. waited: Qt's own end of a thread.
        auto* thread = new SignallingThread;
        thread->start();
        if (mode == QLatin1String("waited")) {
            thread->wait();
        } else {
            QElapsedTimer waited;
            waited.start();
            while (!thread->isFinished() && waited.elapsed() < 30000)
                std::this_thread::yield();
        }
        const bool finished = thread->isFinished();
        delete thread;
        return finished ? 0 : 2;
    }
    int got = 0;
    if (mode == QLatin1String("hand-over")) {
        // Another thread queues a functor and says so through a relaxed flag, which orders nothing for
        // the sanitizer, and this thread runs it without waiting in its event loop (whose wake-up it
        // would see): only Qt's locks, which it cannot see, order the slot object's making and its
        // call, as on a busy machine.
        std::atomic<bool> queued{false};
        std::thread other([&] {
            QMetaObject::invokeMethod(
                &receiver, [&got] { got += 1; }, Qt::QueuedConnection);
            queued.store(true, std::memory_order_relaxed);
        });
        QElapsedTimer waited;
        waited.start();
        while (!queued.load(std::memory_order_relaxed) && waited.elapsed() < 30000)
            std::this_thread::yield();
        QCoreApplication::sendPostedEvents(&receiver, QEvent::MetaCall);
        other.join();
        return got == 1 ? 0 : 2;
    }
    Sender sender;
    if (mode == QLatin1String("by value")) {
        // The slot takes its own copy of the payload, made inside Qt's template as the signal calls it,
        // while another thread writes the payload.
        QObject::connect(
            &sender, &Sender::sent, &receiver,
            [&got](Payload p) { got += p.values[0] + p.values[1] + p.values[2] + p.values[3]; },
            Qt::DirectConnection);
        std::thread other([] { g_payload.values[0] = 7; });
        emit sender.sent(g_payload);
        other.join();
        return got == 3 ? 1 : 0;
    }
    QObject::connect(
        &sender, &Sender::sent, &receiver, [&got](const Payload& p) { got += p.values[0]; },
        Qt::QueuedConnection);
    if (mode == QLatin1String("argument")) {
        // The payload is written by another thread while the queued signal copies it for the receiver.
        std::thread other([] { g_payload.values[0] = 7; });
        emit sender.sent(g_payload);
        other.join();
        QCoreApplication::processEvents();
        return got == 3 ? 1 : 0;
    }
    // Clean: another thread queues a functor and a signal with its own value to this thread, which
    // runs them after it joined that thread. Qt's queue alone does not order the two sides for
    // ThreadSanitizer: Debian's Qt is not instrumented and its queue locks with futexes, which the
    // sanitizer does not see, so a value handed over by the queue alone can be reported (a busy
    // machine showed it); the join is the order it sees.
    std::thread other([&] {
        QMetaObject::invokeMethod(
            &receiver, [&got] { got += 1; }, Qt::QueuedConnection);
        Payload own;
        own.values[0] = 5;
        emit sender.sent(own);
    });
    other.join();
    QElapsedTimer waited;
    waited.start();
    while (got != 5 + 1 && waited.elapsed() < 30000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    return got == 5 + 1 ? 0 : 2;
}

} // namespace

Q_DECLARE_METATYPE(Payload)

class TstTsanSuppressions : public QObject {
    Q_OBJECT

private slots:
    void racesOfTheProgramAreReported_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<bool>("reported");
        // The child runs with the calls made inside Qt checked too (ignore_noninstrumented_modules=0),
        // where a suppression naming a Qt frame decides what is reported; else with the test's options.
        QTest::addColumn<bool>("checkQt");
        // What one report must name to count (none: any data race).
        QTest::addColumn<QStringList>("marks");
        QTest::newRow("a race in a functor invokeMethod runs") << "functor" << true << false << QStringList();
        QTest::newRow("a race on a queued signal's argument") << "argument" << true << false << QStringList();
        QTest::newRow("a race on a slot's argument taken by value")
            << "by value" << true << false << QStringList();
        QTest::newRow("a functor and a signal queued across threads")
            << "clean" << false << false << QStringList();
        QTest::newRow("Qt's hand-over of a functor's slot object")
            << "hand-over" << false << false << QStringList();
        // There Qt's own wait condition of the thread is reported too: the report must be of our wake.
        QTest::newRow("a thread deleted after isFinished() without wait(), its wait condition with it")
            << "unwaited" << true << true
            << QStringList{QStringLiteral("QWaitCondition::~QWaitCondition"),
                           QStringLiteral("SignalTheWaiters")};
        QTest::newRow("Qt's own end of a thread deleted after wait()")
            << "waited" << false << false << QStringList();
    }
    void racesOfTheProgramAreReported()
    {
#if !defined(__SANITIZE_THREAD__)
        QSKIP("only a ThreadSanitizer build reports races");
#endif
        QFETCH(QString, mode);
        QFETCH(bool, reported);
        QFETCH(bool, checkQt);
        QFETCH(QStringList, marks);
        QProcess child;
        if (checkQt) {
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            QString options = env.value(QStringLiteral("TSAN_OPTIONS"));
            QVERIFY2(options.contains(QLatin1String("suppressions=")), qPrintable(options));
            options.replace(QLatin1String("ignore_noninstrumented_modules=1"), QString());
            env.insert(QStringLiteral("TSAN_OPTIONS"),
                       options + QStringLiteral(":ignore_noninstrumented_modules=0"));
            child.setProcessEnvironment(env);
        }
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--race"), mode});
        QVERIFY(child.waitForFinished(60000));
        const QString output = QString::fromLocal8Bit(child.readAll());
        bool found = false;
        for (const QString& report : output.split(QStringLiteral("=================="))) {
            bool named = report.contains(QLatin1String("WARNING: ThreadSanitizer: data race"));
            for (const QString& mark : marks)
                named = named && report.contains(mark);
            found = found || named;
        }
        QVERIFY2(found == reported, qPrintable(output));
    }
};

int main(int argc, char** argv)
{
    qRegisterMetaType<Payload>();
    if (argc == 3 && qstrcmp(argv[1], "--race") == 0) {
        QCoreApplication app(argc, argv);
        return RunChild(QString::fromLocal8Bit(argv[2]));
    }
    QCoreApplication app(argc, argv);
    TstTsanSuppressions test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_tsan_suppressions.moc"
