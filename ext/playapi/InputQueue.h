#pragma once
// The bounded buffer of a stream port: blocks given to PlayApi_InputData wait here for the decode
// thread. Block boundaries are kept (talk audio comes as whole blocks).
//
// Lost data: a refused block may be offered again (a caller that keeps its data until it is taken);
// when the next accepted block is not that same block, data was lost in between, and the block is
// marked as a discontinuity so the decoder waits for a key frame instead of showing damaged pictures.
//
// Block buffers are recycled: pop hands the caller's previous buffer back to the queue in exchange, and
// push copies into a spare one, so a running stream does not allocate per block.
//
// Not thread-safe: the owning session guards it with its mutex.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <vector>

namespace playapi {

class InputQueue {
public:
    struct Block {
        std::vector<uint8_t> bytes;
        bool discontinuity = false;
    };
    enum class Push { Accepted, Full, TooLarge };

    explicit InputQueue(size_t capacityBytes, size_t maxBlockBytes);

    Push push(const uint8_t* data, size_t len);
    // Replaces out with the oldest block; out's previous buffer is kept for reuse.
    bool pop(Block& out);
    // Drops every waiting block (a deliberate reset; the caller resets its parser too).
    void clear();

    bool empty() const { return m_blocks.empty(); }
    // The last block accepted follows lost data (see above).
    bool lastIsDiscontinuity() const { return !m_blocks.empty() && m_blocks.back().discontinuity; }
    size_t bytes() const { return m_bytes; }
    size_t capacity() const { return m_capacity; }

private:
    void recycle(std::vector<uint8_t>&& bytes);

    // Spare buffers kept: enough for a feeder running ahead of the decoder by a few blocks; a spare
    // larger than a usual network read is freed instead.
    static constexpr size_t kMaxSpares = 8;
    static constexpr size_t kMaxSpareBytes = 256 * 1024;

    size_t m_capacity;
    size_t m_maxBlock;
    size_t m_bytes = 0;
    std::deque<Block> m_blocks;
    std::vector<std::vector<uint8_t>> m_spares;
    std::vector<uint8_t> m_refused; // last refused block, to recognise it when offered again
    bool m_lost = false;            // data was refused for good since the last accepted block
};

} // namespace playapi
