#pragma once
// The diagnostic loop of the P2P port-mapping module: every 50 ms it fetches the module's log lines and
// appends them to "flow.txt" in a folder (only ever this OS user's regular file: a link at the name is
// never written through). Started by Quenda_InitSDK when the environment variable
// QUENSDK_FLOW_LOG names that folder, stopped and joined with the context.

#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

namespace quensdk {

class FlowLog {
public:
    static constexpr const char* kEnvironment = "QUENSDK_FLOW_LOG";
    static constexpr int kPassIntervalMs = 50;
    // The longest wait for a line in one pass: short, so that a stop is noticed at once.
    static constexpr int kLineWaitMs = 200;

    ~FlowLog() { Stop(); }

    // Starts the loop writing into folder/flow.txt (the current folder when empty); no-op when it runs.
    void Start(const std::string& folder);
    void Stop();

private:
    void Run(std::string path);

    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_stop = false; // guarded by m_mutex
    std::thread m_thread;
};

} // namespace quensdk
