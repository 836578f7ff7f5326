// Fuzzes the decoder library's file readers on files made of the input. The first byte chooses the
// reader and the file's extension: a frame-format file; AVI, MP4 or raw H.264/H.265 through
// libavformat; a WAV file. The rest is the file. Every frame is read, then the reader seeks to a
// position taken from the first byte and reads on. Nothing may crash, hang or leak.

#include "../testlib/FuzzScratch.h"
#include "ContainerFile.h"
#include "Pacer.h"
#include "RawFrameFile.h"
#include "WavFile.h"

#include <memory>

using namespace playapi;

namespace {

constexpr int kMaxFrames = 4096;

void readFrames(MediaSource& source, int limit)
{
    EncodedFrame f;
    for (int i = 0; i < limit; ++i) {
        const MediaSource::Result r = source.next(f);
        if (r == MediaSource::Result::End)
            return;
        if (r == MediaSource::Result::NeedMore) // files never starve
            __builtin_trap();
        if (r == MediaSource::Result::Frame && f.size) {
            // A wrong size or pointer is caught by the sanitizers here.
            volatile uint8_t touch = f.data[0];
            touch = f.data[f.size - 1];
            (void)touch;
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    static const char* const kNames[] = {"in.bin", "in.mp4", "in.avi", "in.h264", "in.h265", "in.wav"};
    const int choice = data[0] % 6;
    const std::string path = fuzzScratchPath(kNames[choice]);
    writeFuzzFile(path, data + 1, size - 1);
    std::string error;
    if (choice == 5) {
        WavData wav;
        if (readWav(path, wav, &error) && (wav.channels < 1 || wav.sampleRate < 1))
            __builtin_trap();
        return 0;
    }
    std::unique_ptr<MediaSource> source;
    if (choice == 0)
        source = RawFrameFile::open(path, &error);
    else
        source = ContainerFile::open(path, &error);
    if (!source)
        return 0;
    if (source->lastMs() < source->firstMs())
        __builtin_trap();
    readFrames(*source, kMaxFrames);
    const double position = (data[0] / 6) / 42.0; // 0..1 in 43 steps
    source->seekToMs(timeAtPosition(source->firstMs(), source->lastMs(), position));
    readFrames(*source, 64);
    source->seekToMs(source->firstMs() - 1); // a step back from the first picture
    readFrames(*source, 4);
    return 0;
}
