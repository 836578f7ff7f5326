#include "FlowLog.h"

#include "PluginTrace.h"

#include <algorithm>
#include <cstdio>
#include <unistd.h>
#include <vector>

#include "OwnFiles.h"
#include "Portwarden.h"

namespace quensdk {

void FlowLog::Start(const std::string& folder)
{
    if (m_thread.joinable())
        return;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stop = false;
    }
    std::string path = folder.empty() ? std::string("flow.txt") : folder + "/flow.txt";
    m_thread = std::thread([this, path] { Run(path); });
}

void FlowLog::Stop()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stop = true;
    }
    m_wake.notify_all();
    if (m_thread.joinable())
        m_thread.join();
}

void FlowLog::Run(std::string path)
{
    constexpr int kTextBytes = 5120;
    constexpr int kTakeBytes = 1024; // at most this much of the module's log a pass
    std::vector<char> text(kTextBytes);
    for (;;) {
        int taken = 0;
        text[0] = 0;
        PORTW_DNP_GetLogData(kTakeBytes, &taken, text.data(), kLineWaitMs);
        if (taken > 0) {
            // Only this user's regular file: a link at the name is never written through.
            const int fd = ownfiles::OpenOwnFileToAppend(path, 0644);
            if (fd >= 0) {
                // The module's count is not trusted past the buffer; the line ends after its text.
                const size_t length = std::min(size_t(taken), text.size() - 1);
                text[length] = '\n';
                const char* p = text.data();
                size_t left = length + 1;
                ssize_t n = 0;
                while (left > 0 && (n = ::write(fd, p, left)) > 0) {
                    p += n;
                    left -= size_t(n);
                }
                ::close(fd);
            } else {
                Trace("cannot open file\n");
            }
        }
        std::unique_lock<std::mutex> lock(m_mutex);
        if (m_wake.wait_for(lock, std::chrono::milliseconds(kPassIntervalMs), [this] { return m_stop; }))
            return;
    }
}

} // namespace quensdk
