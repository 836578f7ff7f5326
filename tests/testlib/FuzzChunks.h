#pragma once
// Feeds a fuzz input to a stream parser in chunks whose size the input's first byte chooses (1 to 64
// bytes), so the parser's buffering across every kind of split is exercised: feed(bytes, length) is
// called once per chunk, in order, with the rest of the input.
#include <algorithm>
#include <cstddef>
#include <cstdint>

template <class Feed> void FeedInChunks(const uint8_t* data, size_t size, Feed feed)
{
    if (size < 1)
        return;
    const size_t chunk = 1 + data[0] % 64;
    for (size_t at = 1; at < size; at += chunk)
        feed(data + at, std::min(chunk, size - at));
}
