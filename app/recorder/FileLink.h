#pragma once
// Rivelta.exe's end of the pipe to its file writer (RiveltaWriter, RecorderWire.h): starts the writer,
// hands it files and frames, and ends it.
//
// Threads: Start, Stop and Poll on the main thread; Open, Data and Close from any thread (the device
// plug-in's receive threads send frames), each message written whole under one lock, so messages
// never interleave. A write blocks while the pipe is full (the writer is behind); the pipe is made
// large so that this stays rare.
#include <QString>
#include <QStringList>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <sys/types.h>

#include "RecorderWire.h"

class FileLink {
public:
    FileLink() = default;
    ~FileLink() { Stop(0); }
    FileLink(const FileLink&) = delete;
    FileLink& operator=(const FileLink&) = delete;

    // Starts the writer program with these arguments, its standard input on a new pipe. False, logged,
    // when it cannot be started.
    bool Start(const QString& program, const QStringList& args);
    // Closes the pipe, so that the writer finishes its files, and waits for it at most waitMs.
    void Stop(int waitMs);
    // True while the writer runs; reaps and logs it once it ended.
    bool Poll();

    // A key for a new file (never 0).
    uint32_t NewKey() { return m_nextKey.fetch_add(1); }
    // False when the message could not be written (no writer, or it ended).
    bool Open(uint32_t key, const recorderwire::FileMeta& meta);
    bool Data(uint32_t key, uint64_t arrivalMs, const uint8_t* frame, size_t length);
    bool Close(uint32_t key);

private:
    bool Send(recorderwire::MsgType type, uint32_t key, const uint8_t* a, size_t aLength, const uint8_t* b,
              size_t bLength);

    std::mutex m_mutex; // guards m_fd and every write
    int m_fd = -1;
    pid_t m_pid = 0; // main thread only
    std::atomic<uint32_t> m_nextKey{1};
};
