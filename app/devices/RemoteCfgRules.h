#pragma once
// What the remote-configuration page (CSubRemoteCfg) decides without widgets: the 44-byte login record
// it hands the configuration library for command 0, and the table of the configuration requests it
// waits for.
#include <cstddef>
#include <map>
#include <mutex>
#include <set>

struct DEVICE_INFO;

// The login record of command 0: 44 bytes, little-endian.
constexpr size_t kLoginRecordBytes = 44;

// Writes the device's login record into out (kLoginRecordBytes): total, alarm input, alarm output,
// video and digital channel counts, two zero words, the device type, the login flag byte (then three
// zero bytes), the second login flag and a zero word. The talk and IP channel counts are not passed.
// The caller holds the data manager's device lock.
void WriteLoginRecord(const DEVICE_INFO& device, unsigned char* out);

// The requests 262 and 263 the page waits for, and their results. A request is marked before it is
// posted (BeginPost), so an answer that overtakes the poster's return is kept rather than lost; once
// posted its number is registered (Posted); Answer keeps the result of a registered request; Take hands
// it out once. A request given up (Forget) ignores its late answer.
//
// Threads: every member from any thread; one mutex guards the table.
class RemoteCfgRequests {
public:
    void BeginPost();
    // seq <= 0: the request was not posted.
    void Posted(int seq);
    // True when the answer belongs to a request that is waited for (it is kept then).
    bool Answer(int seq, int result);
    // True with the result once the request was answered; the result is handed out only once.
    bool Take(int seq, int* result);
    void Forget(int seq);

private:
    mutable std::mutex m_mutex;
    bool m_posting = false;
    std::set<int> m_awaited;
    std::map<int, int> m_results;
    std::map<int, int> m_early; // answers that came while a request was being posted
};
