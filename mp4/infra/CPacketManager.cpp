/*
 * Implements the packet descriptors and the buddy pool behind them. GetPacket() takes a descriptor
 * from a free list that grows in batches and rounds the size up to a power-of-two count of 1 KB
 * pages. It then takes the first free block of that order or larger and splits off the unused
 * halves. The last CPacketImp::Release() calls ReleasePacket(), which merges the block with free
 * buddies as far as it can and puts the descriptor back on its list. Each order keeps a circular
 * doubly linked free list of Nodes, and a null next marks a block as in use.
 */
#include "CPacketManager.h"

#include "PackedTime.h"

#include <cinttypes>
#include <climits>
#include <cstdio>
#include <cstring>
#include <new>
#include <unistd.h>

namespace infra {

namespace {

// The largest block whose size in bytes still fits the packet's int size field.
constexpr unsigned kMaxOrder = 20;

// Smallest order with 2^order >= pages: 1 gives 0, 3 gives 2, 4 gives 2, 5 gives 3, and 0 gives 0.
unsigned CeilLog2(uint64_t pages)
{
    unsigned order = 0;
    while ((uint64_t(1) << order) < pages)
        ++order;
    return order;
}

} // namespace

// ---- CPacketImp ----

unsigned CPacketImp::PutBuffer(const void* data, unsigned length)
{
    CAutoLock lock(m_lock);
    // Copies min(length, free space): with size 1024 and length 1000, an offer of 50 bytes appends
    // 24. A full packet or one without a buffer takes 0.
    const unsigned freeBytes = unsigned(m_Size) - unsigned(m_Length);
    const unsigned n = length < freeBytes ? length : freeBytes;
    if (n == 0 || !data || !m_buffer)
        return 0;
    std::memcpy(m_buffer + m_Length, data, n);
    m_Length += int(n);
    return n;
}

void CPacketImp::SetLength(int length)
{
    CAutoLock lock(m_lock);
    m_Length = length;
}

int CPacketImp::GetLength()
{
    CAutoLock lock(m_lock);
    return m_Length;
}

int CPacketImp::GetFreeSize()
{
    CAutoLock lock(m_lock);
    return m_Size - m_Length;
}

void CPacketImp::ClearHeader()
{
    std::memset(m_header, 0, sizeof m_header);
}

int CPacketImp::Release()
{
    int count;
    {
        CAutoLock lock(m_lock);
        // An extra Release() leaves the count at 0 and returns -1 instead of giving the block back
        // twice.
        if (m_RefCount <= 0) {
            printf("CPacketImp::Release() reffrence count error pid %d \n", int(getpid()));
            printf("m_RefCount is %d m_Length is %d m_Size is %d \r\n", m_RefCount, m_Length, m_Size);
            return -1;
        }
        count = --m_RefCount;
    }
    // The block goes back after the packet's lock is dropped, so the pool's lock is never taken
    // while holding it.
    if (count == 0)
        m_pool->ReleasePacket(this);
    return count;
}

int CPacketImp::AddRef()
{
    CAutoLock lock(m_lock);
    return ++m_RefCount;
}

int CPacketImp::GetRefCount()
{
    CAutoLock lock(m_lock);
    return m_RefCount;
}

void CPacketImp::SetInfo(const void* info)
{
    if (!info)
        return;
    CAutoLock lock(m_lock);
    std::memcpy(m_info, info, sizeof m_info);
}

void CPacketImp::GetInfo(void* info)
{
    if (!info)
        return;
    CAutoLock lock(m_lock);
    std::memcpy(info, m_info, sizeof m_info);
}

// ---- CPacketManagerImp ----

CPacketManagerImp& CPacketManagerImp::GetInstance()
{
    // A function-local static: two writers started at the same time still make one pool.
    static CPacketManagerImp* pool =
        new CPacketManagerImp(CPacketManager::sm_packetBuf, CPacketManager::sm_packetBufSizeKB);
    return *pool;
}

CPacketManagerImp::CPacketManagerImp(void* externalBuffer, unsigned sizeKB)
{
    printf("CPacketManagerImp::CPacketManagerImp()>>>>>>>>>\n");
    // Each page is 1 KB, so the KB count is the page count.
    unsigned pages = sizeKB & 0x3FFFFF;
    unsigned char* buffer;
    if (externalBuffer) {
        printf("sm_packetBuf:%p, use external memory!\n", externalBuffer);
        buffer = static_cast<unsigned char*>(externalBuffer);
    } else {
        printf("sm_packetBuf null use self heap memory!\n");
        m_ownBuffer = new (std::nothrow) unsigned char[size_t(pages) * kPageBytes];
        if (!m_ownBuffer) {
            printf("CPacketManagerImp::CPacketManagerImp() new buffer[%u] failed!!!!\n", pages);
            // On failure the pool stays empty: m_orders has no entries and m_pageCount is 0, so
            // every GetPacket() with a size above 0 returns null.
            return;
        }
        buffer = m_ownBuffer;
    }
    const uintptr_t at = reinterpret_cast<uintptr_t>(buffer);
    // Rounds up to the next 1 KB boundary; a buffer that starts 512 bytes into a page loses its
    // last, partial page, hence one page fewer.
    const uintptr_t aligned = (at + kPageBytes - 1) & ~uintptr_t(kPageBytes - 1);
    m_base = buffer + (aligned - at);
    if (aligned != at) {
        printf("Adjust Page!\n");
        if (pages > 0)
            --pages;
    }
    m_pageCount = pages;

    // One free block per set bit of the page count, the largest at the start.
    unsigned count = 0;
    for (unsigned j = 0; j < 32 && (uint64_t(1) << j) <= pages; ++j) {
        // Each order gets half as many nodes as the one below, rounded up to even so that index ^
        // 1 always lands inside the array; 13 pages give 14, 8, 4 and 2 nodes.
        count = j == 0 ? pages : count / 2;
        count += count & 1;
        Order order;
        order.nodes.reset(new (std::nothrow) Node[count]);
        if (!order.nodes) {
            printf("CPacketManagerImp::CPacketManagerImp() new nodes failed!!!!\n");
            break;
        }
        order.count = count;
        for (unsigned i = 0; i < count; ++i)
            order.nodes[i].index = i;
        m_orders.push_back(std::move(order));
        // With 13 pages (binary 1101) this frees order 3 index 0 (pages 0-7), order 2 index 2
        // (pages 8-11) and order 0 index 12 (page 12).
        if (pages & (1u << j))
            PushFree(j, (pages >> j) - 1);
    }

    // Makes one descriptor per 16 pages up front; AllocPacket() adds more in batches.
    const unsigned descriptors = pages / 16;
    if (descriptors > 0) {
        std::unique_ptr<CPacketImp[]> array(new (std::nothrow) CPacketImp[descriptors]);
        if (array) {
            for (unsigned i = 0; i < descriptors; ++i) {
                array[i].m_pool = this;
                array[i].m_next = m_freeDescriptors;
                m_freeDescriptors = &array[i];
            }
            m_descriptorArrays.push_back(std::move(array));
        }
    }
    PrintUsage();
}

CPacketManagerImp::~CPacketManagerImp()
{
    delete[] m_ownBuffer;
}

CPacketImp* CPacketManagerImp::AllocPacket()
{
    if (!m_freeDescriptors) {
        std::unique_ptr<CPacketImp[]> array(new (std::nothrow) CPacketImp[kDescriptorBatch]);
        if (!array) {
            printf("AllocPacket new fail\n");
            return nullptr;
        }
        fprintf(stderr, "==>CPacketManagerImp: allocate buffer:0x%08" PRIXPTR " size:%d\n",
                reinterpret_cast<uintptr_t>(array.get()), int(sizeof(CPacketImp) * kDescriptorBatch));
        // Linked from the end so the list hands out array[0] first; the arrays stay in
        // m_descriptorArrays, so descriptors are reused and never deleted one by one.
        for (int i = kDescriptorBatch - 1; i >= 0; --i) {
            array[i].m_pool = this;
            array[i].m_next = m_freeDescriptors;
            m_freeDescriptors = &array[i];
        }
        m_descriptorArrays.push_back(std::move(array));
    }
    CPacketImp* p = m_freeDescriptors;
    m_freeDescriptors = p->m_next;
    p->m_next = nullptr;
    return p;
}

CPacket* CPacketManagerImp::GetPacket(unsigned size)
{
    CAutoLock lock(m_lock);
    CPacketImp* p = AllocPacket();
    if (!p) {
        printf("CPacketManagerImp::GetPacket packet error!!!!!!\n");
        return nullptr;
    }
    {
        CAutoLock packetLock(p->m_lock);
        p->m_RefCount = 1;
        p->m_Length = 0;
    }
    p->m_Size = 0;
    p->m_buffer = nullptr;
    if (size == 0)
        return p;

    // 3000 bytes: 3 pages, order 2, a 4 KB block.
    const uint64_t pages = (uint64_t(size) + kPageBytes - 1) / kPageBytes;
    const unsigned order = CeilLog2(pages);
    unsigned j = order;
    while (j < m_orders.size() && !m_orders[j].head)
        ++j;
    // Either failure puts the descriptor back on its list before returning null.
    if (order > kMaxOrder || j >= m_orders.size()) {
        printf("@@@@@@@@@@@@@CPacketManagerImp::GetPacket none free node!!!!!!\n");
        p->m_next = m_freeDescriptors;
        m_freeDescriptors = p;
        return nullptr;
    }
    Node* head = m_orders[j].head;
    unsigned d = head->index;
    Unlink(j, head);
    // A node's index counts blocks of its own order, so shifting it by j gives the page offset.
    p->m_buffer = m_base + (size_t(d) << j) * kPageBytes;
    p->m_Size = int((1u << order) * kPageBytes);
    // Split down to the asked order; the upper halves go back on their lists.
    for (unsigned k = j; k-- > order;) {
        d *= 2;
        PushFree(k, d + 1);
    }
    return p;
}

void CPacketManagerImp::ReleasePacket(CPacketImp* packet)
{
    CAutoLock lock(m_lock);
    if (packet->m_buffer && packet->m_Size > 0) {
        // m_Size is an exact power-of-two number of pages, so this recovers the order; the page
        // offset divided by the block size gives its index.
        unsigned order = CeilLog2(unsigned(packet->m_Size) / kPageBytes);
        unsigned index = unsigned((packet->m_buffer - m_base) / kPageBytes) >> order;
        // Merges while the buddy (index ^ 1) is on its own order's free list; the top order has no
        // buddy. A node made only to round a count up to even is never freed, so with 13 pages,
        // page 12 never merges.
        while (order + 1 < m_orders.size()) {
            Node& buddy = m_orders[order].nodes[index ^ 1u];
            if (!buddy.next)
                break;
            Unlink(order, &buddy);
            index /= 2;
            ++order;
        }
        PushFree(order, index);
    }
    packet->m_buffer = nullptr;
    packet->m_Size = 0;
    packet->m_next = m_freeDescriptors;
    m_freeDescriptors = packet;
}

// The new node becomes head, so the most recently freed block of an order is handed out first.
void CPacketManagerImp::PushFree(unsigned order, unsigned index)
{
    Order& o = m_orders[order];
    Node* node = &o.nodes[index];
    if (!o.head) {
        node->prev = node->next = node;
    } else {
        node->next = o.head;
        node->prev = o.head->prev;
        o.head->prev->next = node;
        o.head->prev = node;
    }
    o.head = node;
}

void CPacketManagerImp::Unlink(unsigned order, Node* node)
{
    Order& o = m_orders[order];
    if (node->next == node) {
        o.head = nullptr;
    } else {
        node->prev->next = node->next;
        node->next->prev = node->prev;
        if (o.head == node)
            o.head = node->next;
    }
    // Null links are what ReleasePacket() reads as in use.
    node->prev = node->next = nullptr;
}

unsigned CPacketManagerImp::FreeKB() const
{
    unsigned total = 0;
    for (size_t j = 0; j < m_orders.size(); ++j) {
        const Node* head = m_orders[j].head;
        if (!head)
            continue;
        const Node* n = head;
        do {
            // A block of order j holds 2^j pages, that is 2^j KB.
            total += 1u << j;
            n = n->next;
        } while (n != head);
    }
    return total;
}

std::string CPacketManagerImp::UsageText()
{
    unsigned freeKB;
    {
        CAutoLock lock(m_lock);
        freeKB = FreeKB();
    }
    // Integer division rounds the free share down, so usage rounds up: 4096 pages with 4095 free
    // shows 1%.
    const int percent = m_pageCount ? 100 - int(uint64_t(freeKB) * 100 / m_pageCount) : 0;
    CDateTime now;
    GetNow(&now);
    char text[160];
    snprintf(text, sizeof text,
             "Packet usage : %dK / %dK, %d%%\n\n----------------------[%02d-%02d %02d:%02d:%02d]\n",
             int(m_pageCount - freeKB), int(m_pageCount), percent, now.month, now.day, now.hour, now.minute,
             now.second);
    return text;
}

std::string CPacketManagerImp::FreeBlocksText()
{
    CAutoLock lock(m_lock);
    std::string text = "______________________________\n";
    char item[32];
    for (size_t j = 0; j < m_orders.size(); ++j) {
        snprintf(item, sizeof item, "%4d : ", 1 << j);
        text += item;
        if (const Node* head = m_orders[j].head) {
            const Node* n = head;
            do {
                snprintf(item, sizeof item, "%u ", n->index);
                text += item;
                n = n->next;
            } while (n != head);
        }
        text += "\n";
    }
    text += "\n";
    return text;
}

void CPacketManagerImp::PrintUsage()
{
    fputs(UsageText().c_str(), stdout);
}

void CPacketManagerImp::DumpFreeBlocks()
{
    fputs(FreeBlocksText().c_str(), stdout);
}

// ---- settings and facade ----

void* CPacketManager::sm_packetBuf = nullptr;
unsigned CPacketManager::sm_packetBufSizeKB = 4096;

void SetPacketBuffer(void* buffer, unsigned sizeKB)
{
    CPacketManager::sm_packetBuf = buffer;
    CPacketManager::sm_packetBufSizeKB = sizeKB;
}

CPacketManager& CPacketManager::GetInstance()
{
    static CPacketManager* facade = new CPacketManager;
    // Makes the pool here if no earlier call has; from then on SetPacketBuffer() changes nothing.
    CPacketManagerImp::GetInstance();
    return *facade;
}

void PrintPacketUsage()
{
    CPacketManagerImp::GetInstance().PrintUsage();
}
void DumpPacketFreeBlocks()
{
    CPacketManagerImp::GetInstance().DumpFreeBlocks();
}
unsigned GetPacketTotalKB()
{
    return CPacketManagerImp::GetInstance().GetTotalKB();
}

} // namespace infra
