/*
 * Starts one ffmpeg child per argument list, all at the same time, each with its standard error
 * sent to an unlinked temporary file. It then reaps the children with wait4 to get each one's
 * resource usage and exit status. When a child is reaped, its diagnostics are read back from that
 * file and parsed for the -benchmark times and the last frame count. sumOf then folds these
 * per-child results into one.
 */
#include "FfmpegTool.h"

#include "Measure.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

// Declared so posix_spawnp can hand the parent's whole environment to every child.
extern char** environ;

namespace bench {

namespace {

double seconds(const timeval& t)
{
    // For example, 2 s and 500000 us give 2.5 seconds.
    return double(t.tv_sec) + double(t.tv_usec) / 1e6;
}

// The tool's diagnostics, read back from the file its standard error went to.
std::string readAll(int fd)
{
    std::string text;
    // The child wrote through the same open file, so the offset is at its end; without rewinding
    // to 0, read would return nothing.
    lseek(fd, 0, SEEK_SET);
    char buf[4096];
    ssize_t n;
    // Stops at end of file or on an error (n <= 0); after an error, the text gathered so far is
    // kept.
    while ((n = read(fd, buf, sizeof buf)) > 0)
        text.append(buf, size_t(n));
    return text;
}

// Picks the figures out of the tool's standard error.
void parse(const std::string& text, ToolRun& run)
{
    // rfind takes the last such line, so only the final benchmark report counts.
    const size_t bench = text.rfind("bench: utime=");
    double utime = 0, stime = 0, rtime = 0;
    // All three numbers must parse; otherwise ok is cleared even after a zero exit status, so a
    // run without its loop times counts as failed.
    if (bench != std::string::npos &&
        std::sscanf(text.c_str() + bench, "bench: utime=%lfs stime=%lfs rtime=%lfs", &utime, &stime,
                    &rtime) == 3) {
        run.loopCpu = utime + stime;
        run.loopWall = rtime;
    } else {
        run.ok = false;
    }
    const size_t frame = text.rfind("frame=");
    if (frame != std::string::npos)
        run.frames = std::strtol(text.c_str() + frame + 6, nullptr, 10);
    if (!run.ok)
        run.error = text.size() > 600 ? text.substr(text.size() - 600) : text;
}

} // namespace

std::vector<ToolRun> runFfmpeg(const std::vector<std::vector<std::string>>& argLists)
{
    struct Child {
        pid_t pid = -1;
        int errFd = -1;
    };
    // Both vectors are indexed like argLists, so result i belongs to list i.
    std::vector<Child> children(argLists.size());
    std::vector<ToolRun> runs(argLists.size());
    // One start time for all children, so each processWall also includes the spawning of the
    // children before it.
    const double start = wallSeconds();
    for (size_t i = 0; i < argLists.size(); ++i) {
        std::vector<std::string> args = {"ffmpeg", "-hide_banner", "-nostdin", "-nostats", "-benchmark"};
        args.insert(args.end(), argLists[i].begin(), argLists[i].end());
        std::vector<char*> argv;
        // argv points into args, so args must stay alive until posix_spawnp has been called in
        // this iteration.
        for (std::string& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);

        // mkstemp rewrites the XXXXXX in place, so the template must be a writable array.
        char errPath[] = "/tmp/bench_ffmpeg_XXXXXX";
        children[i].errFd = mkstemp(errPath);
        if (children[i].errFd < 0) {
            runs[i].error = "cannot make a file for the tool's messages";
            // This child is never spawned: its pid stays -1 and its run stays not ok, with this
            // error.
            continue;
        }
        // After the unlink the file is reachable only through errFd, and it disappears when that
        // descriptor is closed.
        unlink(errPath);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_adddup2(&actions, children[i].errFd, 2);
        const int err = posix_spawnp(&children[i].pid, "ffmpeg", &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        if (err != 0) {
            // Reset so that the count below does not take this child as running.
            children[i].pid = -1;
            runs[i].error = std::string("cannot start ffmpeg: ") + std::strerror(err);
        }
    }
    size_t running = 0;
    for (const Child& c : children)
        running += c.pid > 0 ? 1 : 0;
    while (running > 0) {
        int status = 0;
        rusage usage{};
        // wait4(-1) reaps any child of the process, which is why the caller must have no other
        // children; usage receives that child's own CPU times.
        const pid_t pid = wait4(-1, &status, 0, &usage);
        if (pid < 0) {
            if (errno == EINTR)
                continue;
            // Any other error, such as ECHILD, ends the wait; runs not yet reaped keep ok false
            // and zero times.
            break;
        }
        for (size_t i = 0; i < children.size(); ++i) {
            // A pid that matches none of our children is reaped and ignored, and running does not
            // drop.
            if (children[i].pid != pid)
                continue;
            children[i].pid = -1;
            --running;
            runs[i].processWall = wallSeconds() - start;
            runs[i].processCpu = seconds(usage.ru_utime) + seconds(usage.ru_stime);
            // Set here before parsing, and parse may still clear it.
            runs[i].ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
            parse(readAll(children[i].errFd), runs[i]);
        }
    }
    // Descriptors of children that failed to spawn are closed too.
    for (const Child& c : children)
        if (c.errFd >= 0)
            close(c.errFd);
    return runs;
}

// Merges runs as if they were one job. For loopWall 3 and 5 and loopCpu 2 and 4, the result is
// loopWall 5 and loopCpu 6. An empty list gives ok false, and only the first failure's error is
// kept.
ToolRun sumOf(const std::vector<ToolRun>& runs)
{
    ToolRun total;
    total.ok = !runs.empty();
    for (const ToolRun& r : runs) {
        total.ok = total.ok && r.ok;
        if (!r.ok && total.error.empty())
            total.error = r.error;
        total.loopCpu += r.loopCpu;
        total.loopWall = std::max(total.loopWall, r.loopWall);
        total.processCpu += r.processCpu;
        total.processWall = std::max(total.processWall, r.processWall);
        total.frames += r.frames;
    }
    return total;
}

} // namespace bench
