// The infrastructure's bounded message queues: bound, priority refusal, order, Close waking waiters,
// Clear next to waiting receivers, and many threads at once.
#include "CMsgQue.h"
#include "Clock.h"

#include <QtTest>

#include <atomic>
#include <future>
#include <thread>

using namespace infra;

namespace {

constexpr auto kHang = std::chrono::seconds(10); // a waiter that is not back by then is stuck

} // namespace

class TstInfraQueue : public QObject {
    Q_OBJECT
private slots:
    void boundAndPriority()
    {
        // With a bound of 2, the third Send is refused. After one Receive frees a slot, sends with
        // priority 10 and with 0xFFFFFFFF are still refused, so that refusal comes from the
        // priority and not from a full queue.
        CMsgQue q(2);
        QVERIFY(q.Send(1, 0, 0, 0));
        QVERIFY(q.Send(2, 0, 0, 9));
        QVERIFY(!q.Send(3, 0, 0, 0)); // full
        QCOMPARE(q.GetCount(), 2);
        QueMsg m;
        QVERIFY(q.Receive(&m, false));
        QVERIFY(!q.Send(4, 0, 0, 10)); // priority 10 and above refused, with room
        QVERIFY(!q.Send(4, 0, 0, 0xFFFFFFFFu));
        QVERIFY(q.Send(5, 0, 0, 0));
        QCOMPARE(q.GetCount(), 2);
        // Raising the bound to 3 lets a third message in without any Receive in between.
        q.SetMaxCount(3);
        QCOMPARE(q.GetMaxCount(), 3);
        QVERIFY(q.Send(6, 0, 0, 0));
        QCOMPARE(q.GetCount(), 3);
    }

    void orderAndSendTime()
    {
        CMsgQue q(8);
        const unsigned before = unsigned(NowMilliseconds());
        // Priorities fall from 4 to 0 while ids rise, so a priority-ordered queue would hand them
        // out in reverse. The loop below expects ids 0 to 4 in the order they were sent.
        for (int i = 0; i < 5; ++i)
            QVERIFY(q.Send(i, i * 10, -i, unsigned(4 - i))); // priority does not reorder
        const unsigned after = unsigned(NowMilliseconds());
        for (int i = 0; i < 5; ++i) {
            QueMsg m;
            QVERIFY(q.Receive(&m, false));
            QCOMPARE(m.id, i);
            QCOMPARE(m.param1, i * 10);
            QCOMPARE(m.param2, -i);
            // before and after bracket all five sends, so each stamped sendTime must lie between
            // them.
            QVERIFY(m.sendTime >= before && m.sendTime <= after);
        }
        QueMsg m;
        // With all five taken, a non-blocking Receive returns false instead of waiting.
        QVERIFY(!q.Receive(&m, false));
        QCOMPARE(q.GetCount(), 0);
    }

    void closeRefusesButDrains()
    {
        CMsgQue q(4);
        q.Send(1, 0, 0, 0);
        q.Send(2, 0, 0, 0);
        // Close refuses new sends but keeps the two queued messages for Receive, blocking or not.
        q.Close();
        QVERIFY(!q.Send(3, 0, 0, 0));
        QueMsg m;
        QVERIFY(q.Receive(&m, true) && m.id == 1);
        QVERIFY(q.Receive(&m, false) && m.id == 2);
        QVERIFY(!q.Receive(&m, true)); // closed and empty: no waiting
    }

    void closeWakesWaiters()
    {
        CMsgQue q(4);
        std::vector<std::future<bool>> waiters;
        for (int i = 0; i < 3; ++i)
            waiters.push_back(std::async(std::launch::async, [&q] {
                QueMsg m;
                return q.Receive(&m, true);
            }));
        // Still pending after 20 ms shows the first waiter is blocked on the empty queue before
        // Close runs.
        QVERIFY(waiters[0].wait_for(std::chrono::milliseconds(20)) == std::future_status::timeout);
        q.Close();
        for (auto& w : waiters) {
            QVERIFY(w.wait_for(kHang) == std::future_status::ready);
            // A Receive ended by Close on an empty queue reports false.
            QVERIFY(!w.get());
        }
    }

    // A receiver woken for a message that Clear() then drops finds the queue empty and waits on;
    // Clear() itself never waits.
    void clearBesideWaitingReceivers()
    {
        // The interleaving of Send, Clear and the waiter's wakeup changes between runs, so 200
        // rounds are tried.
        for (int round = 0; round < 200; ++round) {
            CMsgQue q(4);
            auto waiter = std::async(std::launch::async, [&q] {
                QueMsg m;
                int got = 0;
                while (q.Receive(&m, true))
                    ++got;
                return got;
            });
            q.Send(1, 0, 0, 0);
            q.Clear();
            q.Send(2, 0, 0, 0);
            // At most message 2 can be queued here, because message 1 was either taken by the
            // waiter or dropped by Clear.
            QVERIFY(q.GetCount() <= 1);
            // Close lets the waiter drain what remains and then leave its loop when Receive
            // returns false.
            q.Close();
            QVERIFY(waiter.wait_for(kHang) == std::future_status::ready);
            const int got = waiter.get();
            QVERIFY(got >= 1 && got <= 2); // message 2 always arrives; 1 unless cleared first
        }
    }

    void manySendersAndReceivers()
    {
        // A bound of 16 against 8000 messages makes senders meet a full queue and retry.
        CMsgQue q(16);
        constexpr int kSenders = 4, kPerSender = 2000;
        std::atomic<long long> sum{0};
        std::atomic<int> received{0};
        std::vector<std::thread> receivers, senders;
        for (int r = 0; r < 2; ++r)
            receivers.emplace_back([&] {
                QueMsg m;
                while (q.Receive(&m, true)) {
                    sum += m.param1;
                    ++received;
                }
            });
        for (int s = 0; s < kSenders; ++s)
            senders.emplace_back([&, s] {
                // Each sender sends param1 values 1 to 2000, so the expected sum is 4 ×
                // 2000·2001/2 = 8,004,000.
                for (int i = 1; i <= kPerSender; ++i)
                    while (!q.Send(s, i, 0, 0))
                        std::this_thread::yield(); // full: the receivers catch up
            });
        for (auto& t : senders)
            t.join();
        // Waits up to 10 s for all 8000 receipts before Close ends the receivers' loops.
        QTRY_COMPARE_WITH_TIMEOUT(received.load(), kSenders * kPerSender, 10000);
        q.Close();
        for (auto& t : receivers)
            t.join();
        QCOMPARE(sum.load(), (long long)kSenders * kPerSender * (kPerSender + 1) / 2);
    }
};

QTEST_GUILESS_MAIN(TstInfraQueue)
#include "tst_infra_queue.moc"
