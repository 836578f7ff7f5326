#pragma once
// Collects what a port's display and file-end callbacks deliver, for tests and the benchmark.

#include "PlayApi.h"
#include "TestMedia.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <vector>

namespace testmedia {

struct ShownPicture {
    int port = -1;
    int width = 0;
    int height = 0;
    int size = 0;
    int frameType = 0;
    int timeSec = 0;
    PatternReading reading;
    std::vector<uint8_t> data; // only with keepData
};

class DisplayProbe {
public:
    bool keepData = false;
    bool readPatterns = true;
    // Runs inside the callback (on the decode thread) after the picture was recorded.
    std::function<void(const ShownPicture&)> inside;

    static void callback(int port, const char* buf, int size, int width, int height, int frameType,
                         int timeSec, void* user)
    {
        auto* self = static_cast<DisplayProbe*>(user);
        self->m_inCallback = true;
        ShownPicture p;
        p.port = port;
        p.width = width;
        p.height = height;
        p.size = size;
        p.frameType = frameType;
        p.timeSec = timeSec;
        const auto* bytes = reinterpret_cast<const uint8_t*>(buf);
        if (self->readPatterns)
            p.reading = readPattern(bytes, width, height);
        if (self->keepData)
            p.data.assign(bytes, bytes + size);
        {
            std::lock_guard<std::mutex> lock(self->m_mutex);
            self->m_pictures.push_back(p);
        }
        self->m_cv.notify_all();
        if (self->inside)
            self->inside(p);
        self->m_inCallback = false;
    }

    // True once n pictures were shown; false when none came for timeoutMs before that. The bound is on
    // the port's progress, not on the whole run, which a loaded machine (or a sanitizer) may stretch.
    bool waitForCount(size_t n, int timeoutMs = 10000)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        for (;;) {
            const size_t had = m_pictures.size();
            if (m_cv.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                              [&] { return m_pictures.size() >= n; }))
                return true;
            if (m_pictures.size() == had)
                return false;
        }
    }
    size_t count()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_pictures.size();
    }
    std::vector<ShownPicture> pictures()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_pictures;
    }
    ShownPicture last()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_pictures.empty() ? ShownPicture() : m_pictures.back();
    }
    void clear()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_pictures.clear();
    }
    bool inCallback() const { return m_inCallback.load(); }

private:
    std::mutex m_mutex;
    std::condition_variable m_cv;
    std::vector<ShownPicture> m_pictures;
    std::atomic<bool> m_inCallback{false};
};

// Counts a port's file-end callbacks; a test waits for them without polling.
class EndProbe {
public:
    // Runs inside the callback (on the decode thread) before the end is counted.
    std::function<void(int port)> inside;

    static void callback(int port, void* user)
    {
        auto* self = static_cast<EndProbe*>(user);
        if (self->inside)
            self->inside(port);
        {
            std::lock_guard<std::mutex> lock(self->m_mutex);
            ++self->m_ends;
        }
        self->m_cv.notify_all();
    }

    bool waitFor(int n, int timeoutMs = 10000)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_cv.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return m_ends >= n; });
    }
    int ends()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_ends;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_cv;
    int m_ends = 0;
};

// Closes a port when a test leaves its scope, early or not. Declared after the probes the port calls,
// so the port is closed before they are destroyed.
struct PortGuard {
    int port;
    ~PortGuard();
};

} // namespace testmedia

inline testmedia::PortGuard::~PortGuard()
{
    PlayApi_StopPlay(port);
    PlayApi_CloseStream(port);
    PlayApi_CloseFile(port);
}
