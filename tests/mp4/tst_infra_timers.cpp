// Timers of the infrastructure. Most tests drive a timer manager of their own on a clock they advance
// (one CheckOnce() per step); one runs the manager's thread on the real clock to check the tolerance.
#include "CInfra.h"
#include "CThreadManager.h"
#include "CTimer.h"

#include <QtTest>

#include <algorithm>
#include <atomic>
#include <future>
#include <mutex>

using namespace infra;

namespace {

constexpr int kWaitMs = 10000;

class ManualClock final : public IClock {
public:
    int64_t NowMs() const override { return m_now; }
    void Advance(int64_t ms) { m_now += ms; }
    void Set(int64_t ms) { m_now = ms; }

private:
    std::atomic<int64_t> m_now{1000};
};

// Collects which timer fired, in the order the callbacks ran, with their threads and times.
struct Recorder {
    std::mutex lock;
    std::vector<int> fired;     // guarded by lock
    std::vector<int> threads;   // guarded by lock
    std::vector<int64_t> times; // guarded by lock
    CSemaphore each{0};

    void Add(int id)
    {
        {
            std::lock_guard<std::mutex> g(lock);
            fired.push_back(id);
            threads.push_back(CurrentThreadId());
            times.push_back(NowMilliseconds());
        }
        each.Post();
    }
    std::vector<int> Fired()
    {
        std::lock_guard<std::mutex> g(lock);
        return fired;
    }
    bool WaitFor(int n)
    {
        for (int i = 0; i < n; ++i)
            if (!each.Wait(kWaitMs))
                return false;
        return true;
    }
};

struct Probe {
    Recorder* recorder;
    int id;
    static intptr_t Fire(void* self)
    {
        auto* p = static_cast<Probe*>(self);
        p->recorder->Add(p->id);
        return 0;
    }
};

// A manager on a clock of its own, and what its timers' callbacks report.
struct TimerRig {
    ManualClock clock;
    CTimerManager m{clock};
    Recorder r;
};

CCallback probeCallback()
{
    return CCallback::FromFunction(&Probe::Fire);
}

QStringList timerLines(CTimerManager& m)
{
    QStringList lines = QString::fromStdString(m.DumpText()).split('\n', Qt::SkipEmptyParts);
    return lines.mid(2);
}

} // namespace

class TstInfraTimers : public QObject {
    Q_OBJECT
private slots:
    void laterStartedFiresFirstAmongEquals()
    {
        TimerRig rig;
        auto& [clock, m, r] = rig;
        Probe pa{&r, 1}, pb{&r, 2};
        CTimer a("a", &m), b("b", &m);
        a.Start(probeCallback(), 10, 0, &pa);
        b.Start(probeCallback(), 10, 0, &pb);
        const QStringList lines = timerLines(m);
        QCOMPARE(lines.size(), 2);
        QVERIFY(lines[0].trimmed().startsWith("b ") && lines[1].trimmed().startsWith("a "));
        QVERIFY(lines[0].endsWith("Idel"));
        clock.Advance(11);
        m.CheckOnce();
        QVERIFY(r.WaitFor(2));
        QVERIFY(a.IsDone() && b.IsDone() && !a.IsArmed());
        QVERIFY(timerLines(m).isEmpty());
    }

    void firesInOrderOfExpiry()
    {
        TimerRig rig;
        auto& [clock, m, r] = rig;
        Probe p30{&r, 30}, p10{&r, 10}, p20{&r, 20};
        CTimer t30("t30", &m), t10("t10", &m), t20("t20", &m);
        t30.Start(probeCallback(), 30, 0, &p30);
        t10.Start(probeCallback(), 10, 0, &p10);
        t20.Start(probeCallback(), 20, 0, &p20);
        for (int ms = 0; ms < 40; ++ms) {
            clock.Advance(1);
            m.CheckOnce();
            if (ms == 10 || ms == 20 || ms == 30)
                QVERIFY(r.WaitFor(1));
        }
        QCOMPARE(r.Fired(), (std::vector<int>{10, 20, 30}));
    }

    // Armed in a pass, a timer of delay 0 fires in the first later pass whose clock moved on.
    void zeroDelayWaitsForTheNextPass()
    {
        TimerRig rig;
        auto& [clock, m, r] = rig;
        Probe p{&r, 1};
        CTimer t("zero", &m);
        t.Start(probeCallback(), 0, 0, &p);
        m.CheckOnce(); // the clock has not moved
        QVERIFY(t.IsArmed());
        clock.Advance(1);
        m.CheckOnce();
        QVERIFY(r.WaitFor(1));
        QVERIFY(t.IsDone());
    }

    void periodicUntilStopped()
    {
        TimerRig rig;
        auto& [clock, m, r] = rig;
        Probe p{&r, 1};
        CTimer t("tick", &m);
        t.Start(probeCallback(), 10, 10, &p);
        clock.Advance(1); // expiries are passed, not reached: 11, 21, 31 ms
        for (int i = 0; i < 3; ++i) {
            clock.Advance(10);
            m.CheckOnce();
            QVERIFY(r.WaitFor(1));
            QVERIFY(t.IsArmed() && !t.IsDone());
            // Until its worker lets go of it, the callback counts as running and a firing is lost.
            QTRY_VERIFY(!t.IsCallbackRunning());
        }
        t.Stop(true); // a periodic timer only disarms
        QVERIFY(!t.IsArmed());
        clock.Advance(100);
        m.CheckOnce();
        QVERIFY(!r.each.Wait(50));
        QCOMPARE(r.Fired().size(), size_t(3));
    }

    void stopCallNowRunsOnceInTheCaller()
    {
        TimerRig rig;
        auto& [clock, m, r] = rig;
        Probe p{&r, 5};
        CTimer t("now", &m);
        t.Start(probeCallback(), 100, 0, &p);
        t.Stop(true);
        QCOMPARE(r.Fired(), std::vector<int>{5});
        QCOMPARE(r.threads[0], CurrentThreadId());
        QVERIFY(!t.IsArmed());
        clock.Advance(200);
        m.CheckOnce();
        t.Stop(true); // not armed: nothing
        QCOMPARE(r.Fired().size(), size_t(1));
    }

    // The callback of Stop(true) runs without the timer lock: it may use timers, and another thread
    // may take the lock meanwhile.
    void stopCallNowReleasesTheLockFirst()
    {
        TimerRig rig;
        auto& [clock, m, r] = rig;
        (void)r;
        struct Ctx {
            CTimerManager* m;
            CTimer* other;
            bool lockFree = false;
            std::future<std::string>
                dump; // outlives the callback, so a held lock fails the test, not hangs it
            static intptr_t Run(void* self)
            {
                auto* c = static_cast<Ctx*>(self);
                c->dump = std::async(std::launch::async, [c] { return c->m->DumpText(); });
                c->lockFree = c->dump.wait_for(std::chrono::seconds(2)) == std::future_status::ready;
                c->other->Start(CCallback(), 50, 0, nullptr, 0);
                return 0;
            }
        };
        CTimer t("caller", &m), other("other", &m);
        Ctx ctx{&m, &other, false, {}};
        t.Start(CCallback::FromFunction(&Ctx::Run), 100, 0, &ctx);
        t.Stop(true);
        QVERIFY(ctx.lockFree);
        QVERIFY(other.IsArmed());
    }

    // A callback still running when its timer fires again makes that firing lost.
    void slowCallbackLosesFirings()
    {
        TimerRig rig;
        auto& [clock, m, r] = rig;
        (void)r;
        struct Slow {
            CSemaphore started{0}, release{0};
            std::atomic<int> runs{0};
            static intptr_t Run(void* self)
            {
                auto* s = static_cast<Slow*>(self);
                ++s->runs;
                s->started.Post();
                s->release.Wait(-1);
                return 0;
            }
        } slow;
        CTimerImp t("slow", &m);
        t.Start(CCallback::FromFunction(&Slow::Run), 10, 10, &slow, 0);
        clock.Advance(11);
        m.CheckOnce();
        QVERIFY(slow.started.Wait(kWaitMs));
        QVERIFY(timerLines(m).first().endsWith("Running"));
        clock.Advance(35); // three more periods pass while it runs
        m.CheckOnce();
        slow.release.Post();
        QTRY_VERIFY(!t.IsCallbackRunning());
        QCOMPARE(slow.runs.load(), 1);
        clock.Advance(10);
        m.CheckOnce();
        QVERIFY(slow.started.Wait(kWaitMs));
        slow.release.Post();
        QTRY_VERIFY(!t.IsCallbackRunning());
        QCOMPARE(slow.runs.load(), 2);
    }

    void namesAndRearming()
    {
        TimerRig rig;
        auto& [clock, m, r] = rig;
        CTimer unnamed("NoName", &m);
        QCOMPARE(QString::fromStdString(unnamed.GetName()), QStringLiteral("PID:%1").arg(CurrentThreadId()));
        Probe p{&r, 1};
        CTimer t("re", &m);
        t.Start(probeCallback(), 10, 0, &p);
        t.Start(probeCallback(), 50, 0, &p); // re-armed: one entry, the new expiry
        QCOMPARE(timerLines(m).size(), 1);
        clock.Advance(20);
        m.CheckOnce();
        QVERIFY(!r.each.Wait(30));
        clock.Advance(40);
        m.CheckOnce();
        QVERIFY(r.WaitFor(1));
    }

    void destroyedTimerIsDisarmed()
    {
        TimerRig rig;
        auto& [clock, m, r] = rig;
        Probe p{&r, 1};
        {
            CTimer t("gone", &m);
            t.Start(probeCallback(), 10, 10, &p);
        }
        QVERIFY(timerLines(m).isEmpty());
        clock.Advance(100);
        m.CheckOnce();
        QVERIFY(!r.each.Wait(30));
    }

    // A clock that goes back re-bases the timers on 0: expiries become their periods, in order.
    void clockGoingBackRebases()
    {
        TimerRig rig;
        auto& [clock, m, r] = rig;
        (void)r;
        CTimerImp slow("slow", &m), fast("fast", &m), once("once", &m);
        slow.Start(CCallback(), 10, 300, nullptr, 0);
        fast.Start(CCallback(), 500, 20, nullptr, 0);
        once.Start(CCallback(), 700, 0, nullptr, 0);
        clock.Set(400);
        m.CheckOnce();
        QCOMPARE(m.MsCount(), uint64_t(0));
        const QStringList lines = timerLines(m);
        QCOMPARE(lines.size(), 3);
        QVERIFY(lines[0].contains(QRegularExpression("once +0 ")));
        QVERIFY(lines[1].contains(QRegularExpression("fast +20 ")));
        QVERIFY(lines[2].contains(QRegularExpression("slow +300 ")));
    }

    // On the real clock: one-shot timers fire no earlier than asked and not much later. (Their
    // callbacks run on different workers, so the order they start in is the scheduler's; the firing
    // order is checked on the test clock above.)
    void realClockTolerance()
    {
        CTimerManager m(SystemClock());
        QVERIFY(m.Start());
        Recorder r;
        Probe p20{&r, 20}, p40{&r, 40}, p60{&r, 60};
        CTimer t60("t60", &m), t20("t20", &m), t40("t40", &m);
        // Expiries count from the manager's last reading of the clock, which may lag behind it.
        const int64_t count = int64_t(m.MsCount());
        const int64_t armed = NowMilliseconds();
        t60.Start(probeCallback(), 60, 0, &p60);
        t20.Start(probeCallback(), 20, 0, &p20);
        t40.Start(probeCallback(), 40, 0, &p40);
        QVERIFY(r.WaitFor(3));
        std::vector<int> fired = r.Fired();
        std::sort(fired.begin(), fired.end());
        QCOMPARE(fired, (std::vector<int>{20, 40, 60}));
        for (size_t i = 0; i < 3; ++i) {
            QVERIFY(r.times[i] > count + r.fired[i]); // never before its time
            const int64_t late = r.times[i] - armed - r.fired[i];
            QVERIFY2(late < 500, qPrintable(QString::number(late)));
        }
        // A periodic timer keeps firing until it is stopped.
        Probe tick{&r, 1};
        CTimer periodic("tick", &m);
        periodic.Start(probeCallback(), 5, 5, &tick);
        QVERIFY(r.WaitFor(5));
        periodic.Stop();
        QVERIFY(!periodic.IsArmed());
        QTRY_VERIFY(!periodic.IsCallbackRunning());
        m.Stop(true);
    }

    void infraStartStartsTheTimerManager()
    {
        QVERIFY(CInfra::GetInstance().start());
        QVERIFY(CInfra::GetInstance().start()); // a second start changes nothing
        QCOMPARE(CThreadManager::GetInstance().GetMainThreadId(), CurrentThreadId());
        QVERIFY(!CTimerManager::GetInstance().IsStopped());
        Recorder r;
        Probe p{&r, 1};
        CTimer t("process timer");
        t.Start(probeCallback(), 5, 0, &p);
        QVERIFY(r.WaitFor(1));
        QVERIFY(QString::fromStdString(CThreadManager::GetInstance().DumpText()).contains("TimerManager"));
    }
};

QTEST_GUILESS_MAIN(TstInfraTimers)
#include "tst_infra_timers.moc"
