#pragma once
// What a fragmented MP4 (the MP4 library's files and the live view's local MP4 recordings: ftyp, an
// empty moov, then moof + mdat pairs and at the end the fragment index mfra) really holds: how far it
// can be read and how much video the complete fragments carry. The backup helper's writer and the
// client's start-up recovery use it to index a file cut by a full disk or left by a killed writer with
// the span it really covers, and to cut the half fragment at its end.
//
// The file may be damaged or hostile: every box size is checked against the bytes that exist, the
// boxes that are read whole (moov, moof) are bounded, and a sample count is bounded by the bytes of
// its box. Reading stops at the first box that does not fit; what came before it counts.
//
// Reentrant; no state.
#include <QString>
#include <cstdint>
#include <functional>

struct Mp4Extent {
    bool fragmented = false;   // ftyp and a moov that announces fragments (mvex), a video track in it
    int64_t fileBytes = 0;     // the size that was scanned
    int64_t readableBytes = 0; // the end of the last complete fragment (or of the complete mfra)
    int64_t fragments = 0;     // complete fragments (a moof and the whole mdat after it)
    int64_t videoMs = 0;       // the video track's duration in the complete fragments
    // Nothing after the readable part: a whole file, nothing to cut.
    bool Whole() const { return readableBytes == fileBytes; }
};

// Reads `length` bytes at `offset` into `out`; false when they cannot be read.
using Mp4ByteReader = std::function<bool(int64_t offset, void* out, size_t length)>;

// Scans a file of `size` bytes through `read`.
Mp4Extent ScanMp4Fragments(int64_t size, const Mp4ByteReader& read);
// Scans the file at path (UTF-8 on disk); a file that cannot be opened gives an empty extent.
Mp4Extent ScanMp4File(const QString& path);
// Scans the open file fd (read at offsets; its position is left alone).
Mp4Extent ScanMp4Fd(int fd);
// Cuts the open file fd (opened for writing: a leftover judged by ownfiles::OpenOwnEntry) after its
// readable part when something follows it; the descriptor, never a name, so a name swapped since the
// file was judged changes nothing. False with errno when the cut failed.
bool CutMp4File(int fd, const Mp4Extent& extent);
