// Fuzzes paced playback of a file without the decode thread: the input is a frame-format file whose
// frames are paced as a playback port paces its pictures, while the play controls a user has (speed,
// pause and resume, seeks by position, steps back) come in between. The control script is taken from
// the input's first bytes: byte 0 gives its length (0..15), the rest is the file. Each control byte's
// low three bits pick the control, the high five its argument. Nothing may crash or hang, every due
// time must lie at or after the previous one's clock, and every position within 0..1.

#include "../testlib/FuzzScratch.h"
#include "Pacer.h"
#include "RawFrameFile.h"

#include <algorithm>

using namespace playapi;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const size_t controls = std::min<size_t>(data[0] % 16, size - 1);
    const uint8_t* script = data + 1;
    const std::string path = fuzzScratchPath("paced.bin");
    writeFuzzFile(path, data + 1 + controls, size - 1 - controls);
    std::string error;
    const auto file = RawFrameFile::open(path, &error);
    if (!file)
        return 0;
    const int64_t first = file->firstMs(), last = file->lastMs();

    Pacer pacer;
    int64_t nowUs = 1'000'000;
    int64_t shownMs = first;
    bool shown = false;
    EncodedFrame f;
    for (size_t i = 0; i < 4 * file->index().size() + 16; ++i) {
        if (controls) {
            const uint8_t c = script[i % controls];
            const int arg = c >> 3;
            switch (c & 7) {
            case 0:
                pacer.setSpeedStep(arg % 7 + Pacer::kMinSpeedStep);
                pacer.reanchor(nowUs);
                break;
            case 1: // pause for a while, then resume
                nowUs += int64_t(arg) * 250'000;
                pacer.reanchor(nowUs);
                break;
            case 2: // the port starved
                nowUs += int64_t(arg) * 100'000;
                break;
            case 3: { // seek by position
                const int64_t target = timeAtPosition(first, last, arg / 31.0);
                if (target < first || target > last)
                    __builtin_trap();
                file->seekToMs(target);
                pacer.reset();
                break;
            }
            case 4: // step back from the picture shown
                if (shown)
                    file->seekToMs(shownMs - 1);
                pacer.reset();
                break;
            default:
                break;
            }
        }
        const MediaSource::Result r = file->next(f);
        if (r == MediaSource::Result::End)
            break;
        if (r != MediaSource::Result::Frame || !f.video)
            continue;
        const int64_t due = pacer.dueUs(f.timeMs, nowUs);
        if (due < nowUs - Pacer::kMaxLateUs)
            __builtin_trap();
        nowUs = std::max(nowUs, due);
        pacer.shown(f.timeMs);
        shownMs = f.timeMs;
        shown = true;
        const double p = positionOfTime(shownMs, first, last);
        if (!(p >= 0.0 && p <= 1.0))
            __builtin_trap();
    }
    return 0;
}
