// Fuzzes the MP4 writer behind the stream reader: the input is raw stream bytes (the shared frame
// format) that the writer takes in two chunks cut where the first byte says, parses with its reader
// and writes into a file (MP4, or MPEG program stream when bit 7 of the first byte is set). Nothing may
// crash or leak, whatever the bytes.
//
// The writers borrow one set of codecs (the key-frame check's decoders and the AAC encoders, a
// megabyte or two to set up under the address sanitizer) that lives for the run; every
// kOwnCodecsEvery-th input writes with a writer's own codecs, so their set-up and release are fuzzed
// too.

#include "../testlib/FuzzScratch.h"
#include "CMp4Writer.h"

#include <unistd.h>

namespace {
constexpr int kOwnCodecsEvery = 32;
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static Mp4Codecs* const codecs = new Mp4Codecs; // lives for the run
    static int inputs = 0;
    if (size < 1)
        return 0;
    const std::string path = fuzzScratchPath((data[0] & 0x80) ? "out.mpg" : "out.mp4");
    CMp4Writer* writer = CMp4Writer::Start(path.c_str(), ++inputs % kOwnCodecsEvery == 0 ? nullptr : codecs);
    if (!writer)
        __builtin_trap();
    const uint8_t* bytes = data + 1;
    const size_t len = size - 1;
    const size_t cut = len ? (data[0] & 0x7F) * len / 127 : 0;
    writer->WriteStream(bytes, int(cut));
    writer->WriteStream(bytes + cut, int(len - cut));
    writer->Close();
    ::unlink(path.c_str());
    return 0;
}
