// Fuzzes the input path of a stream port: the bytes are cut into blocks (sizes taken from the input)
// and fed to a live port and to a talk port, which parse, decode and play them. Whatever the bytes,
// nothing may crash, hang or leak. The ports decode on the caller's thread, so each block has been
// parsed, decoded and played when its input call returns.
//
// The ports stay open from one input to the next and are reset between inputs as a stream switch
// resets them (render and source buffers: the parser and the decoders start again at a key frame),
// so that the decoders' contexts (about a megabyte each to set up under the address sanitizer) are
// made once; every kReopenEvery-th input closes the ports after it, so closing is fuzzed too, and the
// ports are closed when the run ends, before the leak check.

#include "CallerThreadStream.h"
#include "PlayApi.h"

#include <atomic>
#include <cstdint>
#include <cstdlib>

namespace {
// Opening the four decoders again costs as much as many inputs; closing still comes every few
// seconds of a run.
constexpr int kReopenEvery = 256;
constexpr size_t kBufferBytes = 256 * 1024; // the smallest stream buffer, which the ports get
constexpr int kPorts[] = {5, PLAYAPI_TALK_PORT_A};
constexpr int kPortCount = sizeof kPorts / sizeof kPorts[0];
bool g_open = false; // the ports are open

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

bool openPorts()
{
    for (int port : kPorts) {
        if (!playapi::openStreamOnCallerThread(port, 1, PLAYAPI_STREAM_LIVE, &onPicture, nullptr))
            return false;
        PlayApi_StartPlay(port, nullptr);
        PlayApi_PlaySound(port);
    }
    return true;
}

void closePorts()
{
    for (int port : kPorts) {
        PlayApi_StopPlay(port);
        PlayApi_CloseStream(port);
    }
    g_open = false;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool once = [] {
        setenv("ZORVIK_AUDIO", "null", 1);
        std::atexit([] {
            if (g_open)
                closePorts();
        });
        return true;
    }();
    (void)once;
    static int inputs = 0;
    if (!g_open && !(g_open = openPorts()))
        return 0;
    size_t pos = 0;
    while (pos < size) {
        // The first byte of each block chooses its length (1..256, or the rest when it is 0).
        const size_t want = data[pos] ? data[pos] : size;
        ++pos;
        const size_t n = want < size - pos ? want : size - pos;
        if (n == 0)
            break;
        for (int port : kPorts) {
            // Decoded before it returns, so the buffer is empty again: a block that fits is taken.
            if (!PlayApi_InputData(port, data + pos, int(n), 0) && n <= kBufferBytes)
                std::abort();
        }
        pos += n;
    }
    if (++inputs % kReopenEvery == 0) {
        closePorts();
        return 0;
    }
    // As a stream switch does; the ports drop what they held before they take the next input's bytes.
    for (int port : kPorts) {
        PlayApi_ResetBuffer(port, PLAYAPI_BUF_VIDEO_RENDER);
        PlayApi_ResetSourceBuffer(port);
    }
    return 0;
}
