// The packet pool (buddy blocks of 1 KB pages), the item pools and the synchronisation wrappers.
#include "CObjectPool.h"
#include "CPacketManager.h"
#include "Sync.h"

#include <QtTest>

#include <future>
#include <list>
#include <random>
#include <set>
#include <thread>

using namespace infra;

namespace {

// Page-aligned memory for a pool, optionally shifted off the 1 KB boundary.
struct PoolMemory {
    // Two spare pages cover rounding the start up to the next 1 KB boundary and the shift that
    // follows it.
    std::vector<unsigned char> bytes;
    unsigned char* at = nullptr;
    PoolMemory(unsigned kb, size_t shift)
    {
        bytes.resize(size_t(kb + 2) * 1024);
        const uintptr_t p = reinterpret_cast<uintptr_t>(bytes.data());
        // The address is rounded up to a multiple of 1024 and then moved on by shift bytes; for
        // example an address of 0x1010 becomes 0x1400 plus the shift.
        at = reinterpret_cast<unsigned char*>((p + 1023) & ~uintptr_t(1023)) + shift;
    }
};

} // namespace

class TstInfraPool : public QObject {
    Q_OBJECT
private slots:
    void unalignedBufferLosesOnePage()
    {
        PoolMemory mem(4096, 16);
        CPacketManagerImp pool(mem.at, 4096);
        // A 16-byte shift leaves 4095 whole pages.
        QCOMPARE(pool.GetTotalKB(), 4095u);
        // base is the first 1 KB boundary inside the pool, since mem.at - 16 is aligned.
        unsigned char* base = mem.at - 16 + 1024;
        // Free blocks of 2048, 1024, ... 1 pages; an 8 KB packet takes pages 4080-4087 whole.
        CPacket* p8 = pool.GetPacket(8192);
        // The 4095 pages split into blocks of 2048 at page 0, 1024 at 2048, and so on, with 16 at
        // 4064, 8 at 4080, 4 at 4088, 2 at 4092 and 1 at 4094. The 8-page block fits exactly, and
        // 1 page takes page 4094.
        QCOMPARE(p8->GetBuffer(), base + 4080 * 1024);
        QCOMPARE(p8->GetSize(), 8192);
        CPacket* p1 = pool.GetPacket(1);
        QCOMPARE(p1->GetBuffer(), base + 4094 * 1024);
        QCOMPARE(p1->Release(), 0);
        QCOMPARE(p8->Release(), 0);
    }

    void alignedBufferIsOneBlock()
    {
        PoolMemory mem(4096, 0);
        CPacketManagerImp pool(mem.at, 4096);
        // The aligned pool keeps all 4096 pages as a single block.
        QCOMPARE(pool.GetTotalKB(), 4096u);
        QVERIFY(QString::fromStdString(pool.FreeBlocksText()).contains("4096 : 0 \n"));
        QVERIFY(QString::fromStdString(pool.UsageText()).startsWith("Packet usage : 0K / 4096K, 0%"));
        // 3 MB rounds up to the next power of two in pages, 4096, which is the whole pool, so
        // nothing is left for even one byte.
        CPacket* p = pool.GetPacket(3 * 1024 * 1024); // 4 MB block
        QVERIFY(p);
        QVERIFY(QString::fromStdString(pool.UsageText()).startsWith("Packet usage : 4096K / 4096K, 100%"));
        QVERIFY(!pool.GetPacket(1));
        p->Release();
    }

    void sizes_data()
    {
        QTest::addColumn<uint>("asked");
        QTest::addColumn<int>("size");
        // Requests round up to a power-of-two count of 1 KB pages, with one page at least: 1025
        // bytes take 2 pages and 5000 bytes take 8.
        QTest::newRow("1 byte") << 1u << 1024;
        QTest::newRow("1024") << 1024u << 1024;
        QTest::newRow("1025") << 1025u << 2048;
        QTest::newRow("5000") << 5000u << 8192;
        // A request for zero bytes still gives a packet, but one with no buffer.
        QTest::newRow("none") << 0u << 0;
        // 65 KB is more than the 64 KB pool; 4 GB is refused as well, not wrapped to a small size.
        QTest::newRow("larger than the pool") << 65u * 1024 << -1;
        QTest::newRow("4 GB") << 0xFFFFFFFFu << -1;
    }

    void sizes()
    {
        QFETCH(uint, asked);
        QFETCH(int, size);
        PoolMemory mem(64, 0);
        CPacketManagerImp pool(mem.at, 64);
        const std::string before = pool.FreeBlocksText();
        CPacket* p = pool.GetPacket(asked);
        if (size < 0) {
            QVERIFY(!p);
        } else {
            QVERIFY(p);
            QCOMPARE(p->GetSize(), size);
            QCOMPARE(p->GetLength(), 0);
            QCOMPARE(p->GetRefCount(), 1);
            QCOMPARE(p->GetBuffer() == nullptr, size == 0);
            QCOMPARE(p->Release(), 0);
        }
        // Every case must leave the free lists exactly as they were.
        QCOMPARE(pool.FreeBlocksText(), before);
    }

    void buddiesMergeBack()
    {
        PoolMemory mem(64, 0);
        CPacketManagerImp pool(mem.at, 64);
        const std::string whole = pool.FreeBlocksText();
        CPacket* a = pool.GetPacket(8192);
        CPacket* b = pool.GetPacket(8192);
        CPacket* c = pool.GetPacket(1024);
        // a and b are the two halves of a 16-page block.
        QCOMPARE(b->GetBuffer(), a->GetBuffer() + 8192); // buddies
        QCOMPARE(a->Release(), 0);
        QCOMPARE(c->Release(), 0);
        // With b still held, a's space cannot merge, so the pool is not whole.
        QVERIFY(pool.FreeBlocksText() != whole);
        QCOMPARE(b->Release(), 0);
        // Freeing b merges the halves, and the pool is whole again.
        QCOMPARE(pool.FreeBlocksText(), whole);
    }

    void referenceCounts()
    {
        PoolMemory mem(64, 0);
        CPacketManagerImp pool(mem.at, 64);
        CPacket* p = pool.GetPacket(100);
        QCOMPARE(p->AddRef(), 2);
        QCOMPARE(p->Release(), 1);
        QCOMPARE(p->GetRefCount(), 1);
        QCOMPARE(p->Release(), 0);
        // A release past zero is reported as -1.
        QCOMPARE(p->Release(), -1); // already 0: reported, nothing freed twice
        CPacket* q = pool.GetPacket(100);
        QCOMPARE(q->GetRefCount(), 1);
        q->Release();
    }

    void putBufferStopsAtTheEnd()
    {
        PoolMemory mem(64, 0);
        CPacketManagerImp pool(mem.at, 64);
        auto* p = static_cast<CPacketImp*>(pool.GetPacket(1024));
        // A length of 1020 leaves 4 bytes free, so PutBuffer copies only ten[0..3] and the last
        // byte is 4.
        p->SetLength(1020);
        const char ten[10] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
        QCOMPARE(p->PutBuffer(ten, 10), 4u);
        QCOMPARE(p->GetLength(), 1024);
        QCOMPARE(p->GetFreeSize(), 0);
        QCOMPARE(p->GetBuffer()[1023], (unsigned char)4);
        // A full packet takes nothing more.
        QCOMPARE(p->PutBuffer(ten, 10), 0u);
        unsigned char info[32], back[32];
        for (int i = 0; i < 32; ++i)
            info[i] = (unsigned char)(i * 3);
        p->SetInfo(info);
        p->GetInfo(back);
        QCOMPARE(memcmp(info, back, 32), 0);
        memset(p->GetHeader(), 0xAB, CPacket::kHeaderBytes);
        p->ClearHeader();
        QCOMPARE(p->GetHeader()[CPacket::kHeaderBytes - 1], (unsigned char)0);
        p->Release();
    }

    // A 64 KB pool starts with 4 descriptors; the fifth packet brings a new batch.
    void descriptorsComeInBatches()
    {
        PoolMemory mem(64, 0);
        CPacketManagerImp pool(mem.at, 64);
        std::set<CPacket*> seen;
        // Packets of size 0 use descriptors only, no pages, so eight of them go past the first
        // batch.
        for (int i = 0; i < 8; ++i) {
            CPacket* p = pool.GetPacket(0);
            QVERIFY(p);
            seen.insert(p);
        }
        QCOMPARE(seen.size(), size_t(8));
        for (CPacket* p : seen)
            p->Release();
    }

    void manyThreadsTakeAndGiveBack()
    {
        PoolMemory mem(256, 0);
        CPacketManagerImp pool(mem.at, 256);
        const std::string whole = pool.FreeBlocksText();
        std::vector<std::thread> threads;
        for (int t = 0; t < 4; ++t)
            threads.emplace_back([&pool, t] {
                // Each thread has a fixed seed, so every run makes the same requests.
                std::mt19937 rng{unsigned(t)};
                std::vector<CPacket*> held;
                for (int i = 0; i < 2000; ++i) {
                    // Each thread holds at most six packets of 1 to 8192 bytes, taking or giving
                    // back at random.
                    if (held.size() < 6 && rng() % 2) {
                        if (CPacket* p = pool.GetPacket(1 + rng() % 8192)) {
                            // Each block is filled with the thread's number and checked on
                            // release, so any overlap between two live blocks shows.
                            memset(p->GetBuffer(), t, size_t(p->GetSize()));
                            held.push_back(p);
                        }
                    } else if (!held.empty()) {
                        CPacket* p = held.back();
                        held.pop_back();
                        if (p->GetBuffer()[p->GetSize() - 1] != t)
                            std::abort(); // another thread wrote into this block
                        p->Release();
                    }
                }
                for (CPacket* p : held)
                    p->Release();
            });
        for (auto& t : threads)
            t.join();
        // After all threads finish, every block has merged back.
        QCOMPARE(pool.FreeBlocksText(), whole);
    }

    void processPoolIsMadeOnce()
    {
        CPacketManager& facade = CPacketManager::GetInstance();
        QCOMPARE(&facade, &CPacketManager::GetInstance());
        // The process pool has at least 4095 KB, the size of a 4 MB pool that loses one page to an
        // unaligned start.
        QVERIFY(GetPacketTotalKB() >= 4095u);
        CPacket* p = facade.GetPacket(8192);
        QVERIFY(p);
        QCOMPARE(p->GetSize(), 8192);
        p->Release();
    }

    void semaphore()
    {
        // The semaphore starts at a count of 0 with a maximum of 2.
        CSemaphore s(0, 2);
        QVERIFY(!s.Wait(0));
        QVERIFY(s.Post() && s.Post());
        QVERIFY(!s.Post()); // at its maximum
        // A count is available, so both waits return at once.
        QVERIFY(s.Wait(0) && s.Wait(-1));
        QElapsedTimer timer;
        timer.start();
        // A 30 ms timeout must really wait; 29 ms allows for timer granularity.
        QVERIFY(!s.Wait(30));
        QVERIFY(timer.elapsed() >= 29);
        // A post from another thread wakes a waiter.
        std::thread poster([&s] { s.Post(); });
        QVERIFY(s.Wait(5000));
        poster.join();
    }

    void mutexIsRecursiveAndOwned()
    {
        CMutex m;
        // The same thread can lock twice.
        QVERIFY(m.Lock() && m.Lock());
#ifndef __SANITIZE_THREAD__ // an unlock by a non-owner is the misuse ThreadSanitizer reports
        bool otherUnlocked = true;
        // An unlock from a thread that does not own the mutex returns false.
        std::thread([&] { otherUnlocked = m.Unlock(); }).join();
        QVERIFY(!otherUnlocked);
#endif
        // Two locks take two unlocks; after that another thread can take the mutex.
        QVERIFY(m.Unlock() && m.Unlock());
        {
            // CAutoLock unlocks on leaving the scope; otherwise the lock below would block.
            CAutoLock lock(m);
        }
        bool got = false;
        std::thread([&] {
            got = m.Lock();
            m.Unlock();
        }).join();
        QVERIFY(got);
    }

    // The last reader may leave on another thread than the first came in on.
    void readersWriterAcrossThreads()
    {
        CRWLock rw;
        rw.ReadLock();
        rw.ReadLock();
        // One of the two readers leaves from another thread.
        std::thread([&] { rw.ReadUnlock(); }).join();
        auto writer = std::async(std::launch::async, [&] {
            rw.WriteLock();
            rw.WriteUnlock();
        });
        // The writer stays blocked for 20 ms while one reader remains.
        QVERIFY(writer.wait_for(std::chrono::milliseconds(20)) ==
                std::future_status::timeout); // a reader is in
        // The last reader leaves from a third thread, and the writer gets in.
        std::thread([&] { rw.ReadUnlock(); }).join();
        QVERIFY(writer.wait_for(std::chrono::seconds(10)) == std::future_status::ready);
    }

    void objectPool()
    {
        CObjectPool pool(4);
        // Items of 4 bytes are raised to pointer size.
        QCOMPARE(pool.ItemSize(), sizeof(void*));
        QCOMPARE(pool.GetItemsPerBlock(), 1024);
        // With three items per block, ten allocations span four blocks and must all be distinct.
        pool.SetItemsPerBlock(3);
        std::set<void*> items;
        for (int i = 0; i < 10; ++i)
            items.insert(pool.Allocate());
        QCOMPARE(items.size(), size_t(10));
        void* one = *items.begin();
        pool.Free(one);
        QCOMPARE(pool.Allocate(), one); // freed items are reused first

        std::list<std::pair<int, int>, PoolAllocator<std::pair<int, int>>> list;
        // The list's nodes come from PoolAllocator. Each pair sums to zero, so a total of 0 over
        // 3000 nodes shows that every node kept both of its values.
        for (int i = 0; i < 3000; ++i)
            list.emplace_back(i, -i);
        int sum = 0;
        for (const auto& e : list)
            sum += e.first + e.second;
        QCOMPARE(sum, 0);
        list.clear();
    }
};

QTEST_GUILESS_MAIN(TstInfraPool)
#include "tst_infra_pool.moc"
