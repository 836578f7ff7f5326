// Fuzzes local recording: the input's first byte chooses the file type (raw, AVI, MP4), the rest is a
// frame-format stream whose frames the recorder takes as a port's decode thread hands them over.
// Nothing may crash or leak, and a recording either ends in its file or leaves nothing behind.

#include "../testlib/FuzzScratch.h"
#include "MediaFrame.h"
#include "StreamRecorder.h"
#include "StreamSource.h"

#include <sys/stat.h>

using namespace playapi;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    static const char* const kNames[] = {"rec.h264", "rec.avi", "rec.mp4"};
    const int type = data[0] % 3;
    const std::string path = fuzzScratchPath(kNames[type]);
    mediaframe::FrameParser parser;
    if (!parser.feed(data + 1, size - 1))
        return 0;
    bool ok = false;
    {
        StreamRecorder recorder(0, path, StreamRecorder::Type(type));
        mediaframe::FrameHeader h;
        const uint8_t* payload = nullptr;
        while (parser.next(&h, &payload) == mediaframe::FrameParser::Result::Frame && !recorder.ended())
            recorder.write(toEncodedFrame(h, payload));
        ok = recorder.finish();
    }
    struct stat st;
    const bool exists = ::stat(path.c_str(), &st) == 0;
    if (exists != ok)
        __builtin_trap();
    std::remove(path.c_str());
    return 0;
}
