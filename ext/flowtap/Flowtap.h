#pragma once
/* libFlowtap: the stream reader of the MP4 library. It cuts a byte stream in the shared stream frame
 * format (ext/mediaframe) into StreamFrame records (StreamFrame.h), as the MP4 writer expects:
 *
 * - video: the payload begins with a four-byte start code the writer may overwrite (a payload that
 *   begins with a three-byte start code, or none, gets one in front) and is writable; width, height
 *   and codec come from the frame; the rate code is measured over the first second of video (the
 *   frames' count and the span of their time stamps, so that neither the jitter of one stamp nor
 *   frames that come in a burst mislead it) and snapped to a common rate (25 when it cannot be
 *   told);
 * - audio: 8000 Hz mono G.711 A-law and 16-bit PCM, cut into records of at most 1920 payload bytes;
 *   other audio (mu-law, other rates, stereo) and empty payloads are dropped.
 *
 * To fill in the rate, the first video frame and what follows it are held back until a video frame
 * a second later arrives (or 256 records or 16 MB have been held, or Flowtap_Flush ends the
 * stream); frames always come out in stream order.
 *
 * A reader belongs to one thread at a time. A record returned by Flowtap_NextFrame, and its payload,
 * stay valid until the next call on the same reader. */

#include "StreamFrame.h"

#define FLOWTAP_API __attribute__((visibility("default")))

#ifdef __cplusplus
extern "C" {
#endif

/* Makes a reader; both arguments are reserved and should be 0. Null when out of memory. */
FLOWTAP_API void* Flowtap_Create(int reserved1, int reserved2);

/* Takes length bytes: 0 when taken; -1 for a null reader, a negative length, null data with a
 * length, or a chunk larger than one whole frame may be. */
FLOWTAP_API int Flowtap_Input(void* reader, const void* data, int length);

/* The next complete frame in stream order, or null when none is ready. */
FLOWTAP_API StreamFrame* Flowtap_NextFrame(void* reader);
/* The stream ended: the frames held for the rate become ready, with the rate their stamps tell, so
 * that a stream shorter than the rate's second loses nothing. Later input is read as before. */
FLOWTAP_API void Flowtap_Flush(void* reader);

FLOWTAP_API void Flowtap_Destroy(void* reader);

#ifdef __cplusplus
}
#endif
