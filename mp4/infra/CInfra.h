#pragma once
// The entry point that starts the infrastructure: the timer manager's thread and the main thread's
// id in the thread table. Nothing in libMP4 calls it; the library starts no thread of its own.

namespace infra {

class CInfra {
public:
    static CInfra& GetInstance(); // made on first use (thread-safe), never destroyed
    virtual ~CInfra() = default;

    // Starts the timer manager (once) and records the calling thread as the main thread. True.
    bool start();

private:
    CInfra() = default;
};

} // namespace infra
