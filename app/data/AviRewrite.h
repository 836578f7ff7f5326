#pragma once
// The AVI a killed recorder leaves (FFmpeg's AVI writer stopped midway: no index idx1, and the RIFF and
// LIST sizes and the header's frame counts never filled in, so a player that trusts the header sees an
// empty or broken file) written again whole. libavformat's AVI reader scans a file without an index
// chunk by chunk; every complete packet of its video stream is copied as it stands (no new encoding)
// into a new AVI, whose writer completes the header and the index.
//
// The leftover may be damaged or hostile: the copy ends at the first packet that cannot be read whole
// (a truncated chunk, absurd sizes) or that the writer refuses (garbage); a frame time that does not advance,
// or that lies beyond what the file's bytes can hold, becomes the time of the next frame, so the writer never
// fills a gap larger than the leftover itself could have held.
//
// Reentrant; runs on the caller's thread.
#include <QString>
#include <atomic>
#include <cstdint>

struct AviCopy {
    enum class Result {
        Copied,     // `to` holds every complete frame of `from`, flushed to the disk
        Unreadable, // no frame can be read from `from` (no AVI at all, or a stream the writer refuses)
        Failed,     // the copy could not be made whole (a full disk, a write or read error)
        Stopped,    // the stop flag was raised
    };
    Result result = Result::Unreadable;
    int64_t frames = 0; // the frames copied
    QString error;      // why the copy failed
};

// Copies the video frames of the AVI open as `from` (read at offsets through the descriptor: a
// leftover judged by ownfiles::OpenOwnEntry, never opened again by a name) into the new, empty file
// open as `to` (made by ownfiles::CreateNewFile; written and sought through the descriptor, never a
// name, so nothing put at its name meanwhile is written to). Neither descriptor is closed; a copy that
// does not complete leaves `to` for the caller to remove. `stop` ends the copy between two frames.
AviCopy CopyAviFrames(int from, int to, const std::atomic<bool>& stop);

// The video length, in ms, that the header of a whole AVI states; -1 when it cannot be read or is
// beyond any recording. AviVideoMsFd reads the open file fd at offsets.
int64_t AviVideoMs(const QString& path);
int64_t AviVideoMsFd(int fd);
