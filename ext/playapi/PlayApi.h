#pragma once
// libPlayApi.so: our decoder library. The program loads it from bin/SDK by the file name that
// SDKInfo.xml gives (PlaySDKName path="libPlayApi.so") and resolves each function by name, so every
// function is extern "C" and exported under exactly the name below.
//
// Ports. A port is a number 0..PLAYAPI_MAX_PORT; each open port has its own decode thread. Ports
// PLAYAPI_TALK_PORT_A and PLAYAPI_TALK_PORT_B also take device talk audio (see PlayApi_InputData).
//
// Threads.
// - Every function may be called from any thread, and from inside any callback of this library,
//   including on the port that is calling back (a file-end callback may stop, close and reopen its
//   own port). Nothing here blocks on a callback that is running on the calling thread.
// - Display, file-reference and file-end callbacks run on the decode thread of their port.
// - The audio-capture callback runs on the capture thread (one per open capture).
// - The decode-password callback is kept but never called: the stream format carries no encryption.
// - PlayApi_StopPlay, PlayApi_CloseStream and PlayApi_CloseFile return only when no display callback of
//   that port runs any more (unless called from that callback); PlayApi_CloseAudioRecord likewise for
//   the capture callback. So a callback that stops another port waits for that port's callback: two
//   ports must not stop each other from inside their callbacks.
//
// Ownership. Buffers handed to callbacks belong to the library and are valid only during the call.
// Paths are zero-terminated UTF-8; they are not kept after the call returns.
//
// Pictures. The display callback receives one I420 picture, tightly packed: Y (width x height), then U
// and V ((width/2) x (height/2) each); width and height are always even (an odd decoded size loses its
// last column or row), so size = width * height * 3 / 2.
//
// Audio. Sound output and microphone capture go through Qt Multimedia. The environment variable
// ZORVIK_AUDIO chooses another back end for machines without sound devices:
//   ZORVIK_AUDIO=null   output is discarded; the microphone delivers silence at the real-time rate;
//   ZORVIK_AUDIO=wav    output of port N is written to $ZORVIK_AUDIO_OUT_DIR/portN.wav when that port's
//                       sound stops; the microphone reads $ZORVIK_AUDIO_IN_WAV (16-bit PCM WAV,
//                       converted to the asked format), then delivers silence.

#include <stdbool.h>
#include <stdint.h>

#if defined(__GNUC__)
#define PLAYAPI_EXPORT __attribute__((visibility("default")))
#else
#define PLAYAPI_EXPORT
#endif

#ifdef __cplusplus
extern "C" {
#endif

enum {
    PLAYAPI_MAX_PORT = 127,
    PLAYAPI_TALK_PORT_A = 99,
    PLAYAPI_TALK_PORT_B = 100,

    // Stream modes (PlayApi_OpenStreamEx, PlayApi_SetStreamOpenMode).
    // Every picture is shown as soon as it is decoded; a port whose decoding falls more than
    // PLAYAPI_LIVE_LAG_LIMIT_MS behind the newest video it has received (by the frames' stamps) skips
    // the frames in between and goes on from the first key frame within that limit.
    PLAYAPI_STREAM_LIVE = 0,
    // Pictures are paced by their time stamps at the current speed; every frame is decoded.
    PLAYAPI_STREAM_PLAYBACK = 1,
    // A picture this far behind is not worth showing: the stamp-to-paint latency of a live pane stays
    // under a second with one decode, the conversion and the paint on top.
    PLAYAPI_LIVE_LAG_LIMIT_MS = 800,

    // Picture format of the display callback: the value PlayApi_OpenStreamEx takes in its fifth
    // argument, and the frameType the display callback receives.
    PLAYAPI_PICTURE_I420 = 1,

    // Snapshot types (PlayApi_CatchPic): 0 JPEG, any other value BMP.
    PLAYAPI_PICTURE_JPEG = 0,
    PLAYAPI_PICTURE_BMP = 1,

    // Record types (PlayApi_StartDataRecord).
    PLAYAPI_RECORD_RAW = 0, // the video elementary stream, Annex-B (.h264 / .h265)
    PLAYAPI_RECORD_AVI = 1,
    PLAYAPI_RECORD_MP4 = 2,

    // Record states (PlayApi_GetRecordState).
    PLAYAPI_RECORD_STATE_NONE = 0,      // no recording on the port (none started, stopped, or closed)
    PLAYAPI_RECORD_STATE_RUNNING = 1,   // recording, or waiting for its first key frame
    PLAYAPI_RECORD_STATE_ENDED = 2,     // the stream changed (codec or size): the file was closed and kept
    PLAYAPI_RECORD_STATE_DISK_FULL = 3, // the disk filled: the file keeps the whole frames before
    PLAYAPI_RECORD_STATE_FAILED = 4,    // nothing readable could be written

    // Buffer kinds (PlayApi_GetBufferValue, PlayApi_ResetBuffer).
    PLAYAPI_BUF_VIDEO_SOURCE = 1, // stream bytes not yet decoded
    PLAYAPI_BUF_AUDIO_SOURCE = 2, // shares the stream buffer: reads 0, resets nothing
    PLAYAPI_BUF_VIDEO_RENDER = 3, // decoded pictures waiting to be shown (and the decoder's state)
    PLAYAPI_BUF_AUDIO_RENDER = 4, // reads 0, resets nothing

    // Info kinds (PlayApi_QueryInfo).
    PLAYAPI_INFO_PICTURE_TIME = 1, // six int32: year, month, day, hour, minute, second (local time)
                                   // of the picture shown; 24 bytes
    PLAYAPI_INFO_LIVE_SKIPS = 2,   // one int32: the times the live stream open on the port fell more
                                   // than PLAYAPI_LIVE_LAG_LIMIT_MS behind and skipped to a recent key
                                   // frame since it was opened (0 for a playback stream); 4 bytes

    // Colour values (PlayApi_SetColor): 0..128 each, 64 leaves the picture unchanged.
    PLAYAPI_COLOR_MIN = 0,
    PLAYAPI_COLOR_NEUTRAL = 64,
    PLAYAPI_COLOR_MAX = 128,

    // Volume (PlayApi_SetVolume): 0..65535; a new port starts at full volume.
    PLAYAPI_VOLUME_MAX = 65535,
};

// port, picture, its size in bytes, width, height, PLAYAPI_PICTURE_I420, the picture's time in whole
// seconds since 1970 (UTC; 0 when the source has no absolute time), user value.
typedef void (*PlayApi_DisplayCallback)(int port, const char* picture, int size, int width, int height,
                                        int frameType, int timeSec, void* user);
// A picture with the decoder's own planes (PlayApi_SetPlanesCallBack): 8-bit 4:2:0, Y of width x height,
// U and V of (width/2) x (height/2), each row of a plane `stride` bytes after the row above; width and
// height are even. timeMs: the picture's time in milliseconds, since 1970 (UTC) for a stream (the time
// its device stamped on it), from the start of the file for a file without absolute time.
typedef struct PlayApi_Planes {
    const unsigned char* data[3]; // Y, U, V
    int stride[3];
    int width;
    int height;
    long long timeMs;
} PlayApi_Planes;
// port, the picture, its time in whole seconds since 1970 (as for the display callback), user value.
typedef void (*PlayApi_PlanesCallback)(int port, const PlayApi_Planes* picture, int timeSec, void* user);
// Several playback ports in step (PlayApi_SetSyncClock): asked on the port's decode thread before each
// picture of a playback stream or a file is shown (never for a live stream, nor while paused or
// stepping). timeMs: the picture's time (as PlayApi_Planes::timeMs); first: 1 while the port has shown
// no picture since it was opened, flushed or moved. Returns the microseconds until the picture is due,
// 0 or less to show it now. A port waits at most PLAYAPI_SYNC_RECHECK_MS before it asks again, so a
// clock that cannot tell yet (it waits for the first pictures of other ports, or is paused) answers a
// large value. Runs with the port's lock held: it must not call into the library.
typedef long long (*PlayApi_SyncDueCallback)(int port, long long timeMs, int first, void* user);
typedef struct PlayApi_SyncClock {
    PlayApi_SyncDueCallback dueInUs;
    void* user;
} PlayApi_SyncClock;
enum {
    // The longest a port in step waits before it asks its clock again: a pause, a speed change or the
    // start of the group reaches every port within this.
    PLAYAPI_SYNC_RECHECK_MS = 10,
};
// port, user value: the file has been indexed (called once, on the decode thread, before the first picture).
typedef void (*PlayApi_FileRefCallback)(int port, void* user);
// port, user value: the last picture of the file has been shown.
typedef void (*PlayApi_FileEndCallback)(int port, void* user);
// port, a value, user value: an encrypted stream needs its password (never called, see above).
typedef void (*PlayApi_DecodePasswordCallback)(int port, int value, void* user);
// One captured block of exactly the asked size (writable; the callee may change it in place), its
// length, user value. The result is ignored.
typedef int (*PlayApi_AudioCaptureCallback)(char* block, int length, void* user);

// Nothing to set up: pictures reach the program through the display callback. Always true.
PLAYAPI_EXPORT bool PlayApi_InitDDraw(void* window);

// Streams. The data fed in is the shared stream frame format (ext/mediaframe); the talk ports also take
// device talk frames (8-byte header 00 00 01 F0, codec, 2, length LE, then the payload; codec 14 A-law,
// 10 mu-law, 7 8-bit PCM, 12 16-bit PCM, all 8000 Hz mono) or bare G.711 A-law.
// bufferSize bounds the bytes waiting to be decoded (kept between 256 KiB and 32 MiB).
PLAYAPI_EXPORT bool PlayApi_OpenStream(int port, const unsigned char* header, int headerSize, int bufferSize);
PLAYAPI_EXPORT bool PlayApi_OpenStreamEx(int port, int bufferSize, int mode, PlayApi_DisplayCallback display,
                                         int pictureFormat, void* user);
PLAYAPI_EXPORT bool PlayApi_SetStreamOpenMode(int port, int mode);
PLAYAPI_EXPORT bool PlayApi_CloseStream(int port);
// Queues one block. False when the port is not an open stream, the block is empty or larger than the
// buffer, or the buffer is full. A refused block may be offered again; when the next accepted block is
// a different one, the decoder waits for the next key frame.
PLAYAPI_EXPORT bool PlayApi_InputData(int port, const unsigned char* data, int length, int dataType);
// Bytes given to the port that the decode thread has not finished with: queued, or taken but not yet
// decoded (audio: not yet played). 0 once everything given has been decoded and its sound played, so a
// caller may wait for 0 before it stops the sound; -1 when the port is not an open stream.
PLAYAPI_EXPORT int PlayApi_GetSourceBufferRemain(int port);
PLAYAPI_EXPORT bool PlayApi_ResetSourceBuffer(int port);

// Files: the stream frame format (our raw files and downloads), raw H.264/H.265 Annex-B, AVI and MP4
// with H.264 or H.265 video. The file is indexed while it is opened.
PLAYAPI_EXPORT bool PlayApi_OpenFile(int port, const char* path);
PLAYAPI_EXPORT bool PlayApi_OpenFileEx(int port, const char* path, PlayApi_FileRefCallback fileRef,
                                       PlayApi_DisplayCallback display, void* user);
PLAYAPI_EXPORT bool PlayApi_CloseFile(int port);
PLAYAPI_EXPORT float PlayApi_GetPlayPos(int port); // 0.0..1.0 for a file; -1.0 otherwise
// A file: jump to 0.0..1.0. A stream: -1.0 discards everything buffered and waits for a key frame.
PLAYAPI_EXPORT bool PlayApi_SetPlayPos(int port, float position);
PLAYAPI_EXPORT bool PlayApi_PlayOneByOneForhead(int port); // pause, then show the next picture
PLAYAPI_EXPORT bool PlayApi_PlayOneByOneBack(int port);    // files: pause, then show the previous picture

// Playing.
PLAYAPI_EXPORT bool PlayApi_StartPlay(int port, void* window); // the window is not used
PLAYAPI_EXPORT bool PlayApi_StopPlay(int port);                // no display callback runs after it returns
// Pausing: no display callback runs after it returns, until the port resumes or steps (a call from
// inside a display callback returns at once).
PLAYAPI_EXPORT bool PlayApi_PlayPause(int port, bool pause);
// Speed of playback streams and files, one doubling or halving a step, between 1/8 and 8.
PLAYAPI_EXPORT bool PlayApi_PlayFast(int port);
PLAYAPI_EXPORT bool PlayApi_PlaySlow(int port);
PLAYAPI_EXPORT bool PlayApi_RefreshPlay(int port);              // shows the last picture again
PLAYAPI_EXPORT bool PlayApi_SetDisplayBuf(int port, int count); // 1..50 accepted; pictures never queue
PLAYAPI_EXPORT int PlayApi_GetBufferValue(int port, int kind);  // -1 for a closed port or unknown kind
PLAYAPI_EXPORT bool PlayApi_ResetBuffer(int port, int kind);
PLAYAPI_EXPORT bool PlayApi_QueryInfo(int port, int kind, char* buffer, int size, int* returned);
PLAYAPI_EXPORT bool PlayApi_GetH265(int port);                     // the stream's current video is H.265
PLAYAPI_EXPORT bool PlayApi_SetParam(int port, int id, int value); // no parameter ids: always false

// Callbacks, kept per port across closing and reopening.
PLAYAPI_EXPORT bool PlayApi_SetDisplayCallBack(int port, PlayApi_DisplayCallback display, void* user);
PLAYAPI_EXPORT bool PlayApi_SetFileRefCallBack(int port, PlayApi_FileRefCallback fileRef, void* user);
PLAYAPI_EXPORT bool PlayApi_SetFileEndCallBack(int port, PlayApi_FileEndCallback fileEnd, void* user);
PLAYAPI_EXPORT bool PlayApi_SetNeedDecodePasswordCallbackFun(int port, PlayApi_DecodePasswordCallback cb,
                                                             void* user);
// The program's own picture path, beside the functions above (a caller that never sets it sees the
// display callback's tight contract unchanged). While a planes callback is set on a port, the port
// hands every picture to it in place of the display callback: the decoder's planes with their
// strides, with no copy (the display callback's single tight buffer costs a copy of every picture whose
// planes are not laid out that way, such as H.264 1080p, decoded 1088 rows high). It runs on the port's
// decode thread, like the display callback, under the same rules (StopPlay and the closes wait for it).
// The planes belong to the library and are valid only during the call: the picture holds the decoder's
// frame until the call returns, and the decoder never writes a frame it has handed out. Null restores
// the display callback. Kept per port across closing and reopening; false for an invalid port.
PLAYAPI_EXPORT bool PlayApi_SetPlanesCallBack(int port, PlayApi_PlanesCallback planes, void* user);
// Paces the port's pictures by a clock shared with other ports (see PlayApi_SyncDueCallback) in place of
// the port's own pacing, which goes on from the last picture shown when the clock is taken away (null).
// Speed and pause of the port still apply; the clock's answer decides only when a picture is due. The
// clock is copied; its callback is never called once this returns with another clock or null. Kept per
// port across closing and reopening; false for an invalid port.
PLAYAPI_EXPORT bool PlayApi_SetSyncClock(int port, const PlayApi_SyncClock* clock);

// Picture. Colours belong to what is open on the port (64, 64, 64, 64 after each open; region must be
// 0) and apply to every picture decoded after the change.
PLAYAPI_EXPORT bool PlayApi_SetColor(int port, int region, int brightness, int contrast, int saturation,
                                     int hue);
PLAYAPI_EXPORT bool PlayApi_GetColor(int port, int region, int* brightness, int* contrast, int* saturation,
                                     int* hue);
// Writes the last picture shown (colours applied) as JPEG (type 0) or BMP (any other type). A file
// that stands at path (a link among them) is never replaced. False when the port has no picture yet or
// the file cannot be written; after a failed write errno holds the system's reason (ENOSPC on a full
// disk, EEXIST when path is taken), otherwise 0.
PLAYAPI_EXPORT bool PlayApi_CatchPic(int port, const char* path, int type);
// Writes the video being decoded into a file from its next key frame on, through a temporary file that
// becomes `path` when the recording stops (a codec or size change, or closing the port, stops it too);
// when a file stands at `path` by then, it becomes the first free "<base>_<n><ext>" beside it (a log
// line names it; PlayApi_StopDataRecordEx tells it): a file is never replaced. The temporary file is
// made at once, under the next free hidden name; false, with errno the system's reason, when no file
// can be made there (EACCES for a folder not writable, ENOENT for one that does not exist); errno 0
// for any other refusal (an invalid port, path or type, a recording that runs).
PLAYAPI_EXPORT bool PlayApi_StartDataRecord(int port, const char* path, int type);
PLAYAPI_EXPORT bool PlayApi_StopDataRecord(int port); // false when nothing could be written
// As PlayApi_StopDataRecord, and names the file kept: its path (UTF-8, zero-terminated) in keptPath
// when one was kept and the path fits in keptPathSize bytes with its zero, else "" (keptPath may be
// null). The program's own decoder's, beside the 43 functions.
// False with errno ENODATA when no frame reached the file (a paused port, no key frame yet): nothing
// was recorded and no file is left; any other errno when the file could not be written or kept.
PLAYAPI_EXPORT bool PlayApi_StopDataRecordEx(int port, char* keptPath, int keptPathSize);
// What identifies the running recording's file on its disk (st_dev and st_ino of the file made at the
// start, which it keeps under its hidden name and its final one): a note of the recording can tell
// that file from another at its name. False when the port records nothing. The program's own
// decoder's, beside the 43 functions.
PLAYAPI_EXPORT bool PlayApi_GetRecordFileId(int port, uint64_t* device, uint64_t* inode);
// How the port's recording stands (PLAYAPI_RECORD_STATE_*): a recording that ended by itself (stream
// change, full disk, failure) keeps its state until PlayApi_StopDataRecord. -1 for an invalid port.
PLAYAPI_EXPORT int PlayApi_GetRecordState(int port);

// Sound of a port: off at open. Volume 0..65535 per port, kept across reopening.
PLAYAPI_EXPORT bool PlayApi_PlaySound(int port);
PLAYAPI_EXPORT bool PlayApi_StopSoundShare(int port);
PLAYAPI_EXPORT bool PlayApi_StopSound(void); // every port; always true
PLAYAPI_EXPORT bool PlayApi_SetVolume(int port, int volume);
PLAYAPI_EXPORT int PlayApi_GetVolume(int port); // -1 for an invalid port

// Microphone: blocks of exactly blockBytes of PCM (8-bit unsigned or 16-bit signed little-endian,
// mono) at samplesPerSecond. One capture at a time.
PLAYAPI_EXPORT bool PlayApi_OpenAudioRecord(PlayApi_AudioCaptureCallback cb, int bitsPerSample,
                                            int samplesPerSecond, int blockBytes, int reserved, void* user);
PLAYAPI_EXPORT bool PlayApi_CloseAudioRecord(void);

#ifdef __cplusplus
}
#endif
