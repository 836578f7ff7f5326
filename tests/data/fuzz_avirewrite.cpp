// A left-over AVI of arbitrary bytes written again whole, as the start-up recovery does, through the
// descriptors of the leftover and of the new file. A copy that says it is complete is a readable AVI
// whose header states its length.
#include <QString>
#include <atomic>
#include <cstdint>
#include <fcntl.h>
#include <unistd.h>

extern "C" {
#include <libavutil/log.h>
}

#include "../testlib/FuzzRequire.h"
#include "../testlib/FuzzScratch.h"
#include "AviRewrite.h"

// An input's files are scratch, gone with the next input: waiting for them to reach the disk tests
// nothing and, where the scratch folder is on a disk rather than in memory, takes most of an input's
// time. The rewrite's flush is answered at once for this process.
extern "C" int fsync(int)
{
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool quiet = [] {
        av_log_set_level(AV_LOG_QUIET);
        return true;
    }();
    (void)quiet;
    static const std::string leftover = fuzzScratchPath("leftover.avi");
    static const std::string rewrite = fuzzScratchPath("rewrite.avi");
    writeFuzzFile(leftover, data, size);
    const int from = ::open(leftover.c_str(), O_RDONLY | O_CLOEXEC);
    const int to = ::open(rewrite.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    Require(from >= 0 && to >= 0);
    const std::atomic<bool> stop{false};
    const AviCopy copy = CopyAviFrames(from, to, stop);
    if (copy.result == AviCopy::Result::Copied)
        Require(copy.frames > 0 && AviVideoMsFd(to) >= 0);
    AviVideoMsFd(from);
    AviVideoMs(QString::fromStdString(leftover));
    ::close(from);
    ::close(to);
    return 0;
}
