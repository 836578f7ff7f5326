// Feeds arbitrary bytes, cut at data-chosen points, through the stream reader and uses every record
// it hands out as the MP4 writer would: reads the payload and overwrites a video frame's first bytes.
#include "Flowtap.h"

#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    void* reader = Flowtap_Create(0, 0);
    if (!reader)
        return 0;
    const size_t cut1 = size ? data[0] % (size + 1) : 0;
    const size_t cut2 = size > 1 ? cut1 + (data[1] % (size - cut1 + 1)) : cut1;
    const size_t cuts[4] = {0, cut1, cut2, size};
    unsigned sum = 0;
    for (int c = 0; c < 3; ++c) {
        if (Flowtap_Input(reader, data + cuts[c], int(cuts[c + 1] - cuts[c])) != 0)
            __builtin_trap();
        while (StreamFrame* f = Flowtap_NextFrame(reader)) {
            int n = 0;
            if (f->mediaType == STREAM_MEDIA_VIDEO) {
                if (f->videoSize < 4 || f->frameRate <= 0 || f->width <= 0 || f->height <= 0)
                    __builtin_trap();
                n = f->videoSize;
                std::memcpy(f->data, "\0\0\0\1", 4);
            } else if (f->mediaType == STREAM_MEDIA_AUDIO) {
                if (f->audioLength <= 8 || f->audioLength > 1920 + 8)
                    __builtin_trap();
                n = f->audioLength - 8;
            } else {
                __builtin_trap();
            }
            for (int i = 0; i < n; ++i)
                sum += f->data[i];
        }
    }
    Flowtap_Destroy(reader);
    return sum == 0xFFFFFFFFu ? 1 : 0;
}
