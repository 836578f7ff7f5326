#pragma once
// The packet pool: one contiguous buffer of 1 KB pages managed as a binary buddy system. Every block
// is a power-of-two number of pages aligned to its own size; a freed block merges with its free buddy.
//
// CPacketManager is the facade the library uses; CPacketManagerImp is the pool. The process-wide pool
// is made on first use (thread-safe) with the settings of SetPacketBuffer() and never destroyed.
// Tests make pools of their own. GetPacket() and the release of a packet are thread-safe: one lock
// per pool guards its free lists and descriptors; a packet's count is changed under the packet's lock,
// which is released before the pool's lock is taken.

#include "CPacket.h"
#include "Sync.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace infra {

class CPacketManagerImp;

class CPacketImp final : public CPacket {
public:
    unsigned PutBuffer(const void* data, unsigned length) override;
    unsigned char* GetBuffer() override { return m_buffer; }
    void SetLength(int length) override;
    int GetLength() override;
    int GetSize() override { return m_Size; }
    int GetFreeSize() override;
    unsigned char* GetHeader() override { return m_header; }
    void ClearHeader() override;
    int Release() override;
    int AddRef() override;
    int GetRefCount() override;

    // Copy the 32 info bytes in or out; a null pointer copies nothing.
    void SetInfo(const void* info);
    void GetInfo(void* info);

private:
    friend class CPacketManagerImp;

    unsigned char* m_buffer = nullptr;
    int m_Size = 0;
    int m_Length = 0;   // guarded by m_lock
    int m_RefCount = 0; // guarded by m_lock
    CMutex m_lock;
    unsigned char m_info[kInfoBytes] = {};
    unsigned char m_header[kHeaderBytes] = {};
    CPacketImp* m_next = nullptr; // free descriptor list; guarded by the pool's lock
    CPacketManagerImp* m_pool = nullptr;
};

class CPacketManagerImp {
public:
    static constexpr unsigned kPageBytes = 1024;
    static constexpr int kDescriptorBatch = 1024;

    // The process-wide pool, made on first use from the settings.
    static CPacketManagerImp& GetInstance();

    // A pool over external memory (which must hold sizeKB pages, outlive the pool and is never freed
    // by it), or over its own heap block when externalBuffer is null. Only the low 22 bits of sizeKB
    // count.
    CPacketManagerImp(void* externalBuffer, unsigned sizeKB);
    ~CPacketManagerImp(); // every packet must have been released
    CPacketManagerImp(const CPacketManagerImp&) = delete;
    CPacketManagerImp& operator=(const CPacketManagerImp&) = delete;

    // A packet with one reference, length 0 and a block of at least size bytes; a packet without
    // memory for size 0; null when no block is free.
    CPacket* GetPacket(unsigned size);

    unsigned GetTotalKB() const { return m_pageCount; }
    std::string UsageText();      // "Packet usage : ..." and the local time
    std::string FreeBlocksText(); // the free lists, order by order
    void PrintUsage();
    void DumpFreeBlocks();

private:
    friend class CPacketImp;

    struct Node {
        Node* prev = nullptr;
        Node* next = nullptr; // null exactly when the block is not on its free list
        unsigned index = 0;
    };
    struct Order {
        std::unique_ptr<Node[]> nodes;
        Node* head = nullptr;
        unsigned count = 0;
    };

    CPacketImp* AllocPacket();                     // under m_lock
    void ReleasePacket(CPacketImp* packet);        // takes m_lock
    void PushFree(unsigned order, unsigned index); // under m_lock
    void Unlink(unsigned order, Node* node);       // under m_lock
    unsigned FreeKB() const;                       // under m_lock

    unsigned char* m_ownBuffer = nullptr; // when the pool allocated its buffer
    unsigned char* m_base = nullptr;      // first 1 KB boundary in the buffer
    CMutex m_lock;
    std::vector<Order> m_orders; // m_orders[j]: blocks of 2^j pages; guarded by m_lock
    unsigned m_pageCount = 0;
    CPacketImp* m_freeDescriptors = nullptr;                       // guarded by m_lock
    std::vector<std::unique_ptr<CPacketImp[]>> m_descriptorArrays; // guarded by m_lock
};

// Sets the memory and size of the process-wide pool; has an effect only before its first packet.
void SetPacketBuffer(void* buffer, unsigned sizeKB);

// The facade the library calls; thread-safe.
class CPacketManager {
public:
    static CPacketManager& GetInstance();
    CPacket* GetPacket(unsigned size) { return CPacketManagerImp::GetInstance().GetPacket(size); }

    static void* sm_packetBuf;          // external pool memory; null: the pool allocates its own
    static unsigned sm_packetBufSizeKB; // 4096 (a 4 MB pool)

private:
    CPacketManager() = default;
};

void PrintPacketUsage();
void DumpPacketFreeBlocks();
unsigned GetPacketTotalKB();

} // namespace infra
