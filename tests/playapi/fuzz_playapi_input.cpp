// Fuzzes the input path of a stream port: the bytes are cut into blocks (sizes taken from the input)
// and fed to a live port and to a talk port, which parse, decode and play them; then the ports close.
// Whatever the bytes, nothing may crash, hang or leak.

#include "PlayApi.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <thread>

namespace {
std::atomic<int> g_pictures{0};
void onPicture(int, const char* buf, int size, int w, int h, int, int, void*)
{
    // Touch the picture's first and last byte: a wrong size would be caught by the sanitizers.
    if (size != w * h * 3 / 2 || w <= 0 || h <= 0 || (w & 1) || (h & 1))
        std::abort();
    volatile char c = buf[0];
    c = buf[size - 1];
    (void)c;
    ++g_pictures;
}

// Lets the decode thread work through what the port holds: until nothing is buffered, or until the
// buffered count has stood still for a while (a partial frame waits for bytes that never come), at
// most about 400 ms.
void drain(int port)
{
    constexpr int kStillPolls = 20; // 20 polls of 100 us: 2 ms without progress
    int last = PlayApi_GetSourceBufferRemain(port);
    int still = 0;
    for (int i = 0; i < 4000 && last > 0 && still < kStillPolls; ++i) {
        std::this_thread::sleep_for(std::chrono::microseconds(100));
        const int now = PlayApi_GetSourceBufferRemain(port);
        still = now == last ? still + 1 : 0;
        last = now;
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool once = [] {
        setenv("ZORVIK_AUDIO", "null", 1);
        return true;
    }();
    (void)once;
    const int ports[] = {5, PLAYAPI_TALK_PORT_A};
    for (int port : ports) {
        if (!PlayApi_OpenStreamEx(port, 1, PLAYAPI_STREAM_LIVE, &onPicture, PLAYAPI_PICTURE_I420, nullptr))
            return 0;
        PlayApi_StartPlay(port, nullptr);
        PlayApi_PlaySound(port);
    }
    size_t pos = 0;
    while (pos < size) {
        // The first byte of each block chooses its length (1..256, or the rest when it is 0).
        const size_t want = data[pos] ? data[pos] : size;
        ++pos;
        const size_t n = want < size - pos ? want : size - pos;
        if (n == 0)
            break;
        for (int port : ports) {
            while (!PlayApi_InputData(port, data + pos, int(n), 0) && PlayApi_GetSourceBufferRemain(port) > 0)
                drain(port);
        }
        pos += n;
    }
    for (int port : ports) {
        drain(port);
        PlayApi_StopPlay(port);
        PlayApi_CloseStream(port);
    }
    return 0;
}
