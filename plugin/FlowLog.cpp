#include "FlowLog.h"

#include "PluginTrace.h"

#include <cstdio>
#include <vector>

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
            if (FILE* f = std::fopen(path.c_str(), "a")) {
                std::fwrite(text.data(), 1, size_t(taken), f);
                std::fputc('\n', f);
                std::fclose(f);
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
