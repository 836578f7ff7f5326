// Threads of the infrastructure: the start/stop protocol, the watchdog, the thread table, and pooled
// workers run through threadlets (reuse, refusal while busy, ended workers never handed out).
#include "CThread.h"
#include "CThreadManager.h"
#include "Threadlet.h"

#include <QtTest>

#include <atomic>
#include <fstream>
#include <future>
#include <sys/resource.h>

using namespace infra;

namespace {

// Bounds every wait_for, so a stuck thread fails the test instead of hanging it.
constexpr auto kHang = std::chrono::seconds(10);

// Time moves only when Advance is called and starts at 1000 ms. It is atomic so reads and Advance
// from different threads do not race.
class ManualClock final : public IClock {
public:
    int64_t NowMs() const override { return m_now; }
    void Advance(int64_t ms) { m_now += ms; }

private:
    std::atomic<int64_t> m_now{1000};
};

// A thread that works through its queue until it is stopped; message 1 stops it from its own body.
class QueueThread final : public CThread {
public:
    explicit QueueThread(const char* name, const IClock* clock = nullptr, int stackSize = 0)
        : CThread(name, 70, 8, stackSize, clock)
    {
    }
    // Stopping in the derived destructor ends the body before the members it uses are destroyed.
    ~QueueThread() override { Stop(true); }

    std::atomic<int> handled{0};
    std::atomic<bool> stopReturned{false};

protected:
    void ThreadProc() override
    {
        QueMsg m;
        while (!IsStopped()) {
            // A false Receive or the quit message just loops back to the IsStopped check, so the
            // stop flag, not a message, ends the loop.
            if (!RecvMessage(&m, true) || m.id == THREAD_MSG_QUIT)
                continue;
            ++handled;
            // Message 1 makes the thread stop itself, and stopReturned records what that Stop
            // returned.
            if (m.id == 1)
                stopReturned = Stop(true); // its own thread: returns at once
        }
    }
};

// A callback that blocks until released, and tells when it started.
struct Gate {
    // Wait runs on the worker: it counts the run, posts started so the test knows the callback is
    // inside, then blocks until the test posts release.
    CSemaphore started{0};
    CSemaphore release{0};
    std::atomic<int> runs{0};
    static intptr_t Wait(void* self)
    {
        auto* g = static_cast<Gate*>(self);
        ++g->runs;
        g->started.Post();
        g->release.Wait(-1);
        return 0;
    }
    CCallback callback() { return CCallback::FromFunction(&Gate::Wait); }
};

// Reads the VmSize entry of /proc/self/status, given in kB, and returns it in bytes. It returns 0
// if the entry is never found.
long VmBytes()
{
    std::ifstream status("/proc/self/status");
    std::string key;
    long kb = 0;
    while (status >> key)
        if (key == "VmSize:" && status >> kb)
            break;
    return kb * 1024;
}

} // namespace

class TstInfraThreads : public QObject {
    Q_OBJECT
private slots:
    // First: nothing has registered a thread yet.
    void emptyThreadTable()
    {
        // Four non-empty lines are expected: the "Threads:" header, two lines not checked here,
        // and the main thread's row.
        const QStringList lines =
            QString::fromStdString(CThreadManager::GetInstance().DumpText()).split('\n', Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), 4);
        QCOMPARE(lines[0], QString("Threads:"));
        // %24s right-aligns the name in 24 columns. The watchdog test builds its expected row with
        // the same format.
        QCOMPARE(lines[3], QString::asprintf("%24s   %8d  %3d  %s", "Main", -1, 64, "Normal"));
    }

    void startStopAndRestart()
    {
        // Two rounds show one object can start again after a full stop. handled keeps counting
        // across rounds, hence 2 × (round + 1).
        QueueThread t("worker");
        QVERIFY(t.IsStopped());
        QCOMPARE(t.GetThreadId(), -1);
        for (int round = 0; round < 2; ++round) {
            QVERIFY(t.Start());
            QVERIFY(!t.IsStopped());
            QVERIFY(t.SendMessage(7, 0, 0, 0));
            QVERIFY(t.SendMessage(8, 0, 0, 0));
            QTRY_COMPARE(t.handled.load(), 2 * (round + 1));
            // The thread is in the manager's table only between Start and Stop.
            QVERIFY(CThreadManager::GetInstance().HasThread(&t));
            QVERIFY(t.GetThreadId() > 0 && t.GetThreadId() != CurrentThreadId());
            QVERIFY(t.Stop(true)); // wakes the body waiting on its queue, then waits for the end
            QVERIFY(t.IsStopped());
            QVERIFY(!CThreadManager::GetInstance().HasThread(&t));
            QCOMPARE(t.GetMessageCount(), 0);
        }
    }

    void stopWhenNotRunningSendsNothing()
    {
        QueueThread t("idle");
        // Stop on a thread that never started succeeds and, per the check below, leaves nothing in
        // its queue.
        QVERIFY(t.Stop(true));
        QCOMPARE(t.GetMessageCount(), 0);
    }

    void stopFromItsOwnBody()
    {
        QueueThread t("self-stopping");
        QVERIFY(t.Start());
        t.SendMessage(1, 0, 0, 0);
        // WaitForEnd returns once the body has left its loop after stopping itself.
        t.WaitForEnd();
        QVERIFY(t.stopReturned);
        QVERIFY(t.IsStopped());
    }

    void names()
    {
        // A null name falls back to "Nonamed", both at construction and in SetName.
        QueueThread unnamed(nullptr);
        QCOMPARE(unnamed.GetName(), std::string("Nonamed"));
        unnamed.SetName("renamed");
        QCOMPARE(unnamed.GetName(), std::string("renamed"));
        unnamed.SetName(nullptr);
        QCOMPARE(unnamed.GetName(), std::string("Nonamed"));
    }

    void watchdog()
    {
        ManualClock clock;
        // The thread reads the manual clock, so timeouts depend only on Advance, not on wall time.
        QueueThread t("watched", &clock);
        QVERIFY(!t.IsTimeout());
        QVERIFY(t.Start());
        // The thread table row checked below needs the thread registered, which may lag behind
        // Start.
        QTRY_VERIFY(CThreadManager::GetInstance().HasThread(&t));
        t.SetTimeout(100);
        // The clock has not moved since Start, so 99 ms after the 100 ms timeout is set is in time
        // and 101 ms is over.
        clock.Advance(99);
        QVERIFY(!t.IsTimeout());
        clock.Advance(2);
        QVERIFY(t.IsTimeout());
        const QString line =
            QString::asprintf("%24s   %8d  %3d  %s", "watched", t.GetThreadId(), 70, "Timeout");
        QVERIFY(QString::fromStdString(CThreadManager::GetInstance().DumpText()).contains(line));
        // A timeout of 0 turns the check off even though 101 ms have passed. Setting 50 arms it
        // again, and a jump of 1,000,000 ms exceeds it.
        t.SetTimeout(0);
        QVERIFY(!t.IsTimeout());
        t.SetTimeout(50);
        clock.Advance(1000000);
        QVERIFY(t.IsTimeout());
    }

    // A thread that could not be created gives its start back: the object starts later.
    void failedCreateCanStartAgain()
    {
#if defined(__SANITIZE_THREAD__) || defined(__SANITIZE_ADDRESS__)
        QSKIP("an address-space limit does not mix with a sanitizer's shadow memory");
#endif
        QueueThread t("big stack", nullptr, 1 << 30);
        struct rlimit saved {};
        getrlimit(RLIMIT_AS, &saved);
        struct rlimit limited = saved;
        // The address-space limit is the current VmSize plus 256 MB, so a thread with a 1 GB stack
        // (1 << 30 bytes) cannot be created while the rest of the process keeps room.
        limited.rlim_cur = rlim_t(VmBytes()) + (256u << 20); // no room for a 1 GB stack
        QCOMPARE(setrlimit(RLIMIT_AS, &limited), 0);
        const bool started = t.Start();
        // The limit is restored before any QVERIFY, since a failing check returns early and would
        // leave the process limited.
        setrlimit(RLIMIT_AS, &saved);
        QVERIFY(!started);
        QVERIFY(t.IsStopped());
        // Start runs in another thread under kHang, so a Start that blocks fails the test instead
        // of hanging it.
        auto again = std::async(std::launch::async, [&t] { return t.Start(); });
        QVERIFY(again.wait_for(kHang) == std::future_status::ready);
        QVERIFY(again.get());
        t.Stop(true);
    }

    void secondRunWhileBusyIsRefused()
    {
        Gate gate;
        std::unique_ptr<IThreadLet> let(CreateThreadlet());
        QVERIFY(!let->IsRunning());
        QCOMPARE(let->GetThreadId(), -1);
        QVERIFY(let->Run("busy work", gate.callback(), &gate, 0));
        QVERIFY(gate.started.Wait(10000));
        QVERIFY(let->IsRunning());
        QVERIFY(let->GetLoop());
        // A second Run while the first callback still blocks on the gate is refused.
        QVERIFY(!let->Run("again", gate.callback(), &gate, 0));
        // A working pooled thread carries its work's name; pooled threads have no queue.
        QVERIFY(QString::fromStdString(CThreadManager::GetInstance().DumpText()).contains("busy work"));
        QVERIFY(!let->SendMessage(1, 0, 0, 0));
        gate.release.Post();
        QTRY_VERIFY(!let->IsRunning());
        QVERIFY(let->Run("again", gate.callback(), &gate, 0));
        QVERIFY(gate.started.Wait(10000));
        gate.release.Post();
        QTRY_VERIFY(!let->IsRunning());
        QCOMPARE(gate.runs.load(), 2);
        // Once the work ends, its name no longer appears in the thread table.
        QVERIFY(!QString::fromStdString(CThreadManager::GetInstance().DumpText()).contains("busy work"));
    }

    void allBusyMakesANewThreadAndTheLowestIdleIsReused()
    {
        Gate a, b;
        std::unique_ptr<IThreadLet> first(CreateThreadlet()), second(CreateThreadlet());
        QVERIFY(first->Run("a", a.callback(), &a, 0));
        QVERIFY(second->Run("b", b.callback(), &b, 0));
        QVERIFY(a.started.Wait(10000) && b.started.Wait(10000));
        const int idA = first->GetThreadId(), idB = second->GetThreadId();
        // Two threadlets running at once get two distinct workers.
        QVERIFY(idA > 0 && idB > 0 && idA != idB);
        a.release.Post();
        b.release.Post();
        QTRY_VERIFY(!first->IsRunning() && !second->IsRunning());
        // Workers rejoin the idle list after IsRunning turns false, hence the separate wait.
        QTRY_VERIFY(CThreadManager::GetInstance().IdleThreads().size() >= 2);
        const std::vector<PooledThread*> idle = CThreadManager::GetInstance().IdleThreads();
        // The idle list is in pointer order, and the next Run must take its front entry, the
        // lowest one.
        QVERIFY(std::is_sorted(idle.begin(), idle.end()));
        QCOMPARE(idle.front()->GetName(), std::string("Pooled"));
        QVERIFY(first->Run("c", a.callback(), &a, 0));
        QVERIFY(a.started.Wait(10000));
        QCOMPARE(first->GetThreadId(), idle.front()->GetThreadId());
        a.release.Post();
        QTRY_VERIFY(!first->IsRunning());
    }

    void endedWorkersAreNotHandedOut_data()
    {
        QTest::addColumn<bool>("bySetLoop");
        QTest::newRow("Stop") << false;
        // The worker is ended in two ways: by Stop(false), or by clearing its loop with
        // SetLoop(false).
        QTest::newRow("SetLoop(false)") << true;
    }

    void endedWorkersAreNotHandedOut()
    {
        QFETCH(bool, bySetLoop);
        Gate gate;
        std::unique_ptr<IThreadLet> let(CreateThreadlet());
        QVERIFY(let->Run("to end", gate.callback(), &gate, 0));
        QVERIFY(gate.started.Wait(10000));
        const int ended = let->GetThreadId();
        if (bySetLoop)
            let->SetLoop(false);
        else
            QVERIFY(let->Stop(false));
        // Both ways clear the loop flag while the callback is still running.
        QVERIFY(!let->GetLoop());
        gate.release.Post();
        QTRY_VERIFY(!let->IsRunning());
        // The worker ends instead of going back to the pool.
        QTRY_VERIFY(QString::fromStdString(CThreadManager::GetInstance().DumpText())
                        .indexOf(QString::asprintf(" %8d ", ended)) < 0);
        // The ended worker's id is not among the idle pooled threads.
        for (PooledThread* t : CThreadManager::GetInstance().IdleThreads())
            QVERIFY(t->GetThreadId() != ended);
        // Four further runs each get a worker other than the ended one.
        for (int i = 0; i < 4; ++i) {
            QVERIFY(let->Run("after", gate.callback(), &gate, 0));
            QVERIFY(gate.started.Wait(10000));
            QVERIFY(let->GetThreadId() != ended);
            gate.release.Post();
            QTRY_VERIFY(!let->IsRunning());
        }
    }

    void stopWithWaitReturnsOnceTheWorkerEnded()
    {
        Gate gate;
        std::unique_ptr<IThreadLet> let(CreateThreadlet());
        QVERIFY(let->Run("stopped", gate.callback(), &gate, 0));
        QVERIFY(gate.started.Wait(10000));
        // Stop(true) runs on another thread because it blocks while the callback holds the gate.
        auto stopping = std::async(std::launch::async, [&let] { return let->Stop(true); });
        // Still pending after 20 ms shows Stop waits for the callback to finish.
        QVERIFY(stopping.wait_for(std::chrono::milliseconds(20)) == std::future_status::timeout);
        gate.release.Post();
        QVERIFY(stopping.wait_for(kHang) == std::future_status::ready);
        QVERIFY(stopping.get());
    }

    // The callback of a threadlet destroyed meanwhile finishes without reporting back.
    void threadletDestroyedWhileWorking()
    {
        Gate gate;
        IThreadLet* let = CreateThreadlet();
        QVERIFY(let->Run("orphan", gate.callback(), &gate, 0));
        QVERIFY(gate.started.Wait(10000));
        delete let;
        gate.release.Post();
        // The worker finishes the released callback on its own, and its work name then leaves the
        // table.
        QTRY_VERIFY(!QString::fromStdString(CThreadManager::GetInstance().DumpText()).contains("orphan"));
    }

    void workerWatchdog()
    {
        Gate gate;
        std::unique_ptr<IThreadLet> let(CreateThreadlet());
        QVERIFY(let->IsTimeout()); // without a worker
        // Run is given 1 as its last argument, and the callback blocks far longer, so IsTimeout
        // turns true while it runs.
        QVERIFY(let->Run("slow", gate.callback(), &gate, 1));
        QVERIFY(gate.started.Wait(10000));
        QTRY_VERIFY(let->IsTimeout());
        gate.release.Post();
        QTRY_VERIFY(!let->IsRunning());
    }
};

QTEST_GUILESS_MAIN(TstInfraThreads)
#include "tst_infra_threads.moc"
