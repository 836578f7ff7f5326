// A left-over AVI of arbitrary bytes written again whole, as the start-up recovery does. A copy is
// either complete (a readable AVI whose header states its length) or not left behind at all.
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <atomic>
#include <cstdint>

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
    static const QString rewrite = QString::fromStdString(fuzzScratchPath("rewrite.avi"));
    writeFuzzFile(leftover, data, size);
    QFile::remove(rewrite); // the recovery writes to a name of its own
    const std::atomic<bool> stop{false};
    const AviCopy copy = CopyAviFrames(QString::fromStdString(leftover), rewrite, stop);
    if (copy.result == AviCopy::Result::Copied) {
        Require(copy.frames > 0 && QFileInfo::exists(rewrite));
        Require(AviVideoMs(rewrite) >= 0);
    } else {
        Require(!QFileInfo::exists(rewrite));
    }
    AviVideoMs(QString::fromStdString(leftover));
    return 0;
}
