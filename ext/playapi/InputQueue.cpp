/*
 * Copies each accepted block into a recycled buffer and queues it within a byte capacity, oldest
 * out first. A refused block is kept in m_refused until the next accepted one, and m_lost carries
 * whether data was dropped in between onto that block's discontinuity flag.
 */
#include "InputQueue.h"

#include <cstring>

namespace playapi {

InputQueue::InputQueue(size_t capacityBytes, size_t maxBlockBytes)
    : m_capacity(capacityBytes), m_maxBlock(maxBlockBytes < capacityBytes ? maxBlockBytes : capacityBytes)
{
}

InputQueue::Push InputQueue::push(const uint8_t* data, size_t len)
{
    // Such a block can never fit, so it is lost for good at once.
    if (len > m_maxBlock) {
        m_lost = true;
        m_refused.clear();
        return Push::TooLarge;
    }
    if (m_bytes + len > m_capacity) {
        // Remember it: when the same block comes back, nothing was lost.
        if (!m_refused.empty() && !(m_refused.size() == len && std::memcmp(m_refused.data(), data, len) == 0))
            m_lost = true;
        m_refused.assign(data, data + len);
        return Push::Full;
    }
    Block b;
    if (!m_spares.empty()) {
        b.bytes = std::move(m_spares.back());
        m_spares.pop_back();
    }
    b.bytes.assign(data, data + len);
    // The pending refusal is settled: if this is not the refused block, that one was dropped.
    if (!m_refused.empty()) {
        if (!(m_refused.size() == len && std::memcmp(m_refused.data(), data, len) == 0))
            m_lost = true;
        m_refused.clear();
        m_refused.shrink_to_fit();
    }
    b.discontinuity = m_lost;
    m_lost = false;
    m_bytes += len;
    m_blocks.push_back(std::move(b));
    return Push::Accepted;
}

bool InputQueue::pop(Block& out)
{
    if (m_blocks.empty())
        return false;
    Block& front = m_blocks.front();
    // The swap hands the caller the block's buffer and the queue the caller's old one to keep as a
    // spare.
    out.bytes.swap(front.bytes);
    out.discontinuity = front.discontinuity;
    recycle(std::move(front.bytes));
    m_blocks.pop_front();
    m_bytes -= out.bytes.size();
    return true;
}

void InputQueue::recycle(std::vector<uint8_t>&& bytes)
{
    if (m_spares.size() < kMaxSpares && bytes.capacity() > 0 && bytes.capacity() <= kMaxSpareBytes) {
        bytes.clear();
        m_spares.push_back(std::move(bytes));
    }
}

void InputQueue::clear()
{
    for (Block& b : m_blocks)
        recycle(std::move(b.bytes));
    m_blocks.clear();
    m_bytes = 0;
    m_refused.clear();
    m_lost = false;
}

} // namespace playapi
