#pragma once
// Rivelta.exe's end of the pipes to its file writer (RiveltaWriter, RecorderWire.h): starts the writer,
// hands it files and frames, hears its notes, and ends it.
//
// Messages are gathered in memory and handed to the pipe in large writes by a thread of the link's
// own, at the latest kBatchMs after the first of a batch: the device plug-in's receive threads never
// wait on the pipe, and the writer wakes a few dozen times a second instead of once per frame. A
// helper that is killed loses at most the batch in hand (the writer still finishes and indexes every
// file); a writer that falls behind holds up the senders once kMaxPendingBytes are waiting.
//
// Threads: Start, Stop and Poll on the main thread (the notes arrive through its event loop, so the
// main thread must run one); Open, Data and Close from any thread, each message appended whole under
// one lock, so messages never interleave.
#include <QString>
#include <QStringList>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <sys/types.h>
#include <thread>
#include <vector>

#include "RecorderWire.h"

class QSocketNotifier;

class FileLink {
public:
    static constexpr std::chrono::milliseconds kBatchMs{20}; // the longest a message waits for the pipe
    static constexpr size_t kBatchBytes = 256 * 1024;        // a batch this big goes at once
    static constexpr size_t kMaxPendingBytes = 32u << 20;    // senders wait while more is pending

    FileLink();
    ~FileLink();
    FileLink(const FileLink&) = delete;
    FileLink& operator=(const FileLink&) = delete;

    // Starts the writer program with these arguments, its standard input and output on new pipes;
    // onNote gets each note byte it writes (main thread). False, logged, when it cannot be started.
    bool Start(const QString& program, const QStringList& args, std::function<void(char)> onNote);
    // Hands over what is pending, closes the pipe so that the writer finishes its files, and waits for
    // it at most waitMs.
    void Stop(int waitMs);
    // True while the writer runs; reaps and logs it once it ended.
    bool Poll();

    // A key for a new file (never 0).
    uint32_t NewKey() { return m_nextKey.fetch_add(1); }
    // False when the message cannot be handed over (no writer, or it ended).
    bool Open(uint32_t key, const recorderwire::FileMeta& meta);
    bool Data(uint32_t key, uint64_t arrivalMs, const uint8_t* frame, size_t length);
    bool Close(uint32_t key);

private:
    bool Send(recorderwire::MsgType type, uint32_t key, const uint8_t* a, size_t aLength, const uint8_t* b,
              size_t bLength);
    void FlushLoop(int fd);
    void OnNotes();
    void StopNotes(bool inSignal);

    std::mutex m_mutex; // guards the fields below and every append
    std::condition_variable m_wake;
    std::vector<uint8_t> m_pending; // messages not yet handed to the pipe
    bool m_open = false;            // a writer takes messages
    bool m_stopping = false;        // the flush thread hands over the rest and ends
    std::thread m_flusher;          // owns the pipe's write end while it runs

    pid_t m_pid = 0; // main thread only
    int m_notesFd = -1;
    std::unique_ptr<QSocketNotifier> m_notes;
    std::function<void(char)> m_onNote;
    std::atomic<uint32_t> m_nextKey{1};
};
