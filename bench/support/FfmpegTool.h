#pragma once
// The ffmpeg command-line tool as a benchmark reference. Each run is given -benchmark, so the tool
// reports the CPU and wall time of its own processing loop (after start-up, option parsing and opening
// and probing its inputs); the child's resource usage gives the same for the whole process. A benchmark
// prints both: the loop time compares like with like, the process time is what a caller of the tool pays.

#include <string>
#include <vector>

namespace bench {

struct ToolRun {
    bool ok = false;
    std::string error;      // the tool's last lines when it failed
    double loopCpu = 0;     // -benchmark: utime + stime of its processing loop, seconds
    double loopWall = 0;    // -benchmark: rtime
    double processCpu = 0;  // user + system of the whole process (wait4)
    double processWall = 0; // from the spawn to the exit
    long frames = 0;        // video frames of its last progress report ("frame="), 0 when none
};

// Runs one ffmpeg per argument list, all at once, and waits for all of them. Each list is what follows
// "ffmpeg -hide_banner -nostdin -nostats -benchmark"; standard output is discarded. Blocks the caller,
// which must have no other child process running (any child's exit is collected).
std::vector<ToolRun> runFfmpeg(const std::vector<std::vector<std::string>>& argLists);

// Several runs as one: times and frames added up, ok when all were.
ToolRun sumOf(const std::vector<ToolRun>& runs);

} // namespace bench
