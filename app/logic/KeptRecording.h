#pragma once
// The one judgement of the file a local recording kept (a live window's and a playback window's
// alike), made on the opened file, never on its name: only a regular file of this OS user, reached
// without following a link, is the recording. One of at most kEmptyRecordBytes holds no picture and
// is removed, and only while its name still holds the very file judged; any other is the recording,
// to be indexed with the size of the file opened. Where nothing is kept, the recording's note in the
// index (CRecordIndex::NoteRecording) goes. Any thread.
#include <QString>
#include <cstdint>

struct KeptRecording {
    // Recordings of this size or less hold no picture: they are removed instead of indexed.
    static constexpr int64_t kEmptyRecordBytes = 1024;

    enum class Verdict {
        NotOwn,  // a link, another user's file, not a regular file, or nothing: left alone
        Removed, // held no picture: removed (or left where its name no longer held it)
        Kept,    // the recording: index it with bytes
    };
    Verdict verdict = Verdict::NotOwn;
    int64_t bytes = 0; // the opened file's size
};

// Judges the file at path; who names the caller in the log lines ("live", "playback").
KeptRecording JudgeKeptRecording(const QString& path, const char* who);
