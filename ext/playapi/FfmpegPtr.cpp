/*
 * Looks up a bitstream filter by name, allocates it, copies in the stream parameters and time
 * base, and initialises it; any failed step gives null.
 */
#include "FfmpegPtr.h"

namespace playapi {

BsfPtr openBsf(const char* name, const AVCodecParameters* par, AVRational timeBase)
{
    const AVBitStreamFilter* filter = av_bsf_get_by_name(name);
    if (!filter)
        return nullptr;
    AVBSFContext* raw = nullptr;
    if (av_bsf_alloc(filter, &raw) < 0)
        return nullptr;
    BsfPtr bsf(raw);
    if (avcodec_parameters_copy(bsf->par_in, par) < 0)
        return nullptr;
    bsf->time_base_in = timeBase;
    if (av_bsf_init(bsf.get()) < 0)
        return nullptr;
    return bsf;
}

} // namespace playapi
