#pragma once
// Streams decoded on the caller's thread, for callers that feed a port and want what it makes before
// the call returns (tests, fuzz targets). Not exported from libPlayApi.so.
//
// Such a port behaves as one opened with PlayApi_OpenStreamEx, except that it has no decode thread:
// PlayApi_InputData parses, decodes, records and shows each accepted block before it returns (on the
// caller's thread, callbacks included), so nothing waits for another thread. Requests of other calls
// (PlayApi_StartPlay, resets, colours) take effect at the next PlayApi_InputData, and so does a picture
// that a playback stream paces to a later moment. A switch between H.264 and H.265 takes back the
// port's decoder of that codec, flushed, instead of opening a new one (VideoDecoder::setKeepDecoders).
// Closed with PlayApi_CloseStream.

#include "PlayApi.h"

namespace playapi {

bool openStreamOnCallerThread(int port, int bufferSize, int mode, PlayApi_DisplayCallback display,
                              void* user);

} // namespace playapi
