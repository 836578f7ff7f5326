#pragma once
/* libMP4: muxes a device's H.264/H.265 video and G.711 A-law (or 16-bit PCM) audio, re-encoded to
 * AAC, into a media file (MP4 for a name ending in .mp4; MPEG program stream for an extension the
 * muxer does not know).
 *
 * An MP4 is a fragmented MP4: a fragment ends before each video key frame and after about a second
 * of video, and reaches the file at once. A file cut short (the process killed, the disk full) is
 * readable up to its last complete fragment; after a failed write nothing more is written, and
 * CloseMP4 cuts the file after its last complete fragment (or removes it when it has none, while its
 * name still holds it).
 *
 * Test knob (environment, read once): MP4_TEST_DISK_BYTES=n lets all MP4 files of the process take
 * n bytes together; later writes fail as on a full disk (ENOSPC).
 *
 * Calling order: StartMP4 once, then any number of WriteMP4, WriteFrame and FileIdMP4 calls (the
 * first two in stream order), then CloseMP4 once; the handle must not be used after CloseMP4. All
 * calls on one handle must come from one thread at a time; different handles may be used from
 * different threads. The library starts no thread; every call runs on the caller's thread.
 *
 * Nothing is written before the first video key frame: it opens the file, and its codec, size and
 * rate code hold for the whole file. A writer closed before that leaves no file behind. */

#include "StreamFrame.h"

#define MP4_API __attribute__((visibility("default")))

#ifdef __cplusplus
extern "C" {
#endif

/* Opens a writer for fileName (1 to 255 bytes). Returns the handle, or null on failure. */
MP4_API void* StartMP4(const char* fileName);

/* Feeds raw stream bytes (the shared stream frame format, chunked any way) and writes every frame
 * they complete. Returns -1 for a null handle or bytes the reader refuses, else the result of the
 * last frame that produced one (0 or a negative FFmpeg error, AVERROR(ENOSPC) for a full disk; 0
 * when nothing was written). */
MP4_API int WriteMP4(void* handle, const void* data, int length);

/* Writes one parsed frame. Returns -1 for a null handle or frame, a refused frame (bad size, rate or
 * length, no stream for it) or a file that could not be opened; otherwise 0 or a negative FFmpeg
 * error of the packet written (0 also when the frame was dropped or its audio is still buffered). */
MP4_API int WriteFrame(void* handle, const StreamFrame* frame);

/* Writes the trailer (when the file was opened) and releases the writer. 0 on success, -1 for a null
 * handle or when finishing the file failed (an MP4 then ends after its last complete fragment). */
MP4_API int CloseMP4(void* handle);

/* What identifies the file the writer made, whatever name it has by then: its disk and inode (st_dev,
 * st_ino) and its birth time in ns since 1970 (statx; 0 where the file system does not tell), which a
 * file made later under the same inode does not share. 0 with the three set from the first key frame
 * on; -1 for a null handle or argument, before the file is made and after a failure removed it. A
 * caller that finishes, indexes or recovers the file acts on that file only, never on another put at
 * its name. */
MP4_API int FileIdMP4(void* handle, uint64_t* device, uint64_t* inode, int64_t* born);

typedef void* (*StartMP4Fn)(const char*);
typedef int (*WriteMP4Fn)(void*, const void*, int);
typedef int (*WriteFrameFn)(void*, const StreamFrame*);
typedef int (*CloseMP4Fn)(void*);
typedef int (*FileIdMP4Fn)(void*, uint64_t*, uint64_t*, int64_t*);

#ifdef __cplusplus
}
#endif
