#pragma once
/* The frame record shared by the MP4 library, its stream reader (libFlowtap) and their callers.
 *
 * Field order and the widths of the non-pointer fields are fixed; the payload pointer is
 * pointer-sized (104 bytes on x86-64). The MP4 writer reads only the named fields; the reserved ones
 * are zero in the records the stream reader hands out.
 *
 * A video payload starts with four bytes that the writer overwrites in place with the start code
 * 00 00 00 01, so it must be writable. An audio payload is audioLength - 8 bytes long. */

#include <stddef.h>
#include <stdint.h>

enum {
    STREAM_MEDIA_VIDEO = 1,
    STREAM_MEDIA_AUDIO = 2, /* any other media type is skipped */

    STREAM_KEY_FRAME = 0, /* keyFlag of a key (I) frame; any other value: not a key frame */

    STREAM_AUDIO_G711A = 1, /* audioEncoding: anything but STREAM_AUDIO_PCM16 is taken as A-law */
    STREAM_AUDIO_PCM16 = 7, /* 16-bit little-endian PCM */

    STREAM_CODEC_H264 = 1, /* codec: anything but STREAM_CODEC_H265 is taken as H.264 */
    STREAM_CODEC_H265 = 4
};

typedef struct StreamFrame {
    int32_t reserved0;
    unsigned char* data;   /* start of the frame's payload */
    int32_t audioLength;   /* audio: payload bytes + 8 */
    int32_t videoSize;     /* video: payload bytes */
    int32_t mediaType;     /* STREAM_MEDIA_VIDEO or STREAM_MEDIA_AUDIO */
    int32_t keyFlag;       /* video: STREAM_KEY_FRAME for a key frame */
    int32_t audioEncoding; /* STREAM_AUDIO_PCM16, else G.711 A-law */
    int32_t reserved1[7];
    int32_t frameRate; /* video rate code: 25 (25 fps), 2997 (29.97 fps), 1498, ... */
    int32_t width;     /* video width in pixels */
    int32_t height;    /* video height in pixels */
    int32_t reserved2[5];
    int32_t codec; /* video: STREAM_CODEC_H265, else H.264 */
} StreamFrame;

#if defined(__x86_64__)
#ifdef __cplusplus
static_assert(sizeof(StreamFrame) == 104, "StreamFrame layout is shared with other modules");
static_assert(offsetof(StreamFrame, data) == 8 && offsetof(StreamFrame, audioLength) == 16 &&
                  offsetof(StreamFrame, frameRate) == 64 && offsetof(StreamFrame, codec) == 96,
              "StreamFrame field offsets are shared with other modules");
#else
_Static_assert(sizeof(StreamFrame) == 104, "StreamFrame layout is shared with other modules");
#endif
#endif
