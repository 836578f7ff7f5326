// The worker thread helper: runs its owner's function once, restarts, stops only through the
// owner's own flag, and after wait() the owner sees what the function wrote.
#include <QtTest>
#include <atomic>

#include "CMyThread.h"

namespace {

struct Owner {
    std::atomic<int> runs{0};
    std::atomic<bool> stopFlag{false};
    std::atomic<int> stopCalls{0};
    std::atomic<bool> started{false};
};

int CountOnce(void* arg)
{
    static_cast<Owner*>(arg)->runs++;
    return 0;
}

int LoopUntilStopped(void* arg)
{
    auto* owner = static_cast<Owner*>(arg);
    owner->started = true;
    while (!owner->stopFlag)
        CMyThread::MSleep(1);
    owner->runs++;
    return 0;
}

// Plain fields, no lock: the owner reads them only after wait().
struct Result {
    int value = 0;
    QString text;
};

int WriteResult(void* arg)
{
    auto* result = static_cast<Result*>(arg);
    result->value = 42;
    result->text = QStringLiteral("done");
    return 0;
}

int SetStopFlag(void* arg)
{
    auto* owner = static_cast<Owner*>(arg);
    owner->stopCalls++;
    owner->stopFlag = true;
    return 0;
}

} // namespace

class TstMyThread : public QObject {
    Q_OBJECT
private slots:
    void withoutFunctionFinishesAtOnce()
    {
        CMyThread t;
        t.start();
        QVERIFY(t.wait(5000));
        QVERIFY(t.isFinished());
    }

    void runsOnceAndAgainAfterRestart()
    {
        Owner owner;
        CMyThread t;
        t.SetCallback(CountOnce, &owner);
        t.start();
        QVERIFY(t.wait(5000));
        QCOMPARE(owner.runs.load(), 1);
        t.start();
        QVERIFY(t.wait(5000));
        QCOMPARE(owner.runs.load(), 2);
    }

    void stopWithoutStopFunctionDoesNotEndTheLoop()
    {
        Owner owner;
        CMyThread t;
        t.SetCallback(LoopUntilStopped, &owner);
        t.start();
        QTRY_VERIFY(owner.started.load());
        t.Stop();
        QVERIFY(!t.wait(50));  // the function has no event loop to quit
        owner.stopFlag = true; // the owner's flag ends it
        QVERIFY(t.wait(5000));
        QCOMPARE(owner.runs.load(), 1);
    }

    void stopCallsTheStopFunction()
    {
        Owner owner;
        CMyThread t;
        t.SetCallbacks(LoopUntilStopped, &owner, SetStopFlag);
        t.start();
        QTRY_VERIFY(owner.started.load());
        t.Stop();
        QVERIFY(t.wait(5000));
        QCOMPARE(owner.stopCalls.load(), 1);
    }

    // A wait() on a thread that has already finished: Qt then synchronises only inside itself, which
    // ThreadSanitizer cannot see (Qt is not instrumented); in that build a report here means wait() no
    // longer orders the function's writes before the owner's next accesses.
    void ownerSeesTheFunctionsWritesAfterWait()
    {
        Result result;
        CMyThread t;
        t.SetCallback(WriteResult, &result);
        for (int round = 0; round < 2; ++round) {
            t.start();
            QTRY_VERIFY(t.isFinished());
            QVERIFY(t.wait(5000));
            QCOMPARE(result.value, 42);
            QCOMPARE(result.text, QStringLiteral("done"));
            result = Result(); // the owner writes the fields again before the next run
        }
    }
};

QTEST_GUILESS_MAIN(TstMyThread)
#include "tst_mythread.moc"
