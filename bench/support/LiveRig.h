#pragma once
// What the live-video benchmarks share: the rig (devsim with two recorders of 64 D1 and 16 1080p
// channels, the plug-in the registry loads, the decode-channel pool and the frame store), one loop of a
// live stream's access units captured through the plug-in (the reference side decodes exactly these
// packets), the bare libavcodec side run on N threads at once, the GUI event loop run for a while, and
// the machine's load average. GUI thread, except where a function says otherwise.

#include "BareDecode.h"
#include "DecodeChannelPool.h"
#include "DevsimProcess.h"
#include "Measure.h"
#include "NewPlayer.h"
#include "SdkRegistry.h"

#include <map>

#include <atomic>
#include <cstddef>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

class NetSdkApi;

namespace bench {

class LiveRig {
public:
    LiveRig();
    // Loads the plug-in and the decoder library of the build's SDK tree and creates the decode channels.
    bool start();
    // Starts devsim sending the clip ("bars" or "motion", loops of clipSeconds) on two recorders, "d1"
    // (64 channels of 704x576) and "hd" (16 channels of 1920x1080), and logs in to both.
    bool startDevices(const std::string& clip, int clipSeconds);
    void stopDevices();

    NetSdkApi* net() const { return m_net; }
    int login(const std::string& device) { return m_logins[device]; }
    DecodeChannelPool& pool() { return m_pool; }
    const std::string& clip() const { return m_clip; }

private:
    DevsimProcess m_sim;
    SdkRegistry m_registry;
    NewPlayer m_store;
    DecodeChannelPool m_pool{&m_registry, &m_store, nullptr};
    NetSdkApi* m_net = nullptr;
    std::string m_clip;
    std::map<std::string, int> m_logins;
};

// A live stream fed into a decode channel: the plug-in's data callback FeedChannel, with the feed as its
// user value, hands each block to the channel and counts the video access units (receive thread); while
// timing is on it also keeps how long after its stamp each access unit reached the channel.
struct ChannelFeed {
    CDecodeChannel* channel = nullptr;
    std::atomic<unsigned long long> videoUnits{0};
    std::atomic<bool> timing{false};
    std::mutex mutex;
    std::vector<double> arrivalMs; // guarded by mutex

    std::vector<double> takeArrivals();
};
int FeedChannel(int handle, int dataType, const unsigned char* data, int length, void* user);

// One loop of a stream's video access units, from a key frame on. Filled on the plug-in's receive thread.
struct LiveClip {
    std::mutex mutex;
    size_t want = 0; // access units in a loop
    std::vector<Packet> packets;
    AVCodecID codec = AV_CODEC_ID_NONE;
    int width = 0, height = 0;
    uint64_t firstMs = 0, lastMs = 0; // the time stamps of the first and last access unit
    std::atomic<bool> done{false};

    // The stream's own frame interval, from its time stamps (0.04 s when they tell nothing).
    double frameSeconds() const;
};

// Captures want access units of the channel's main stream of a logged-in device into out, running the GUI
// event loop meanwhile; false (with a message on standard error) when the stream fails, the loop does not
// come within timeoutMs, or its pictures are not width x height.
bool CaptureLiveClip(NetSdkApi* net, int login, int channel, size_t want, int width, int height,
                     int timeoutMs, LiveClip& out);

// The bare reference: n threads each decode the clip once (bareDecode with the given threads).
struct BareRun {
    bool ok = false; // every thread gave loopPictures pictures
    double pictures = 0;
    double cpu = 0;
    double wall = 0;
};
BareRun RunBareStreams(const LiveClip& clip, PortThreads threads, int n, long loopPictures);
// The paced reference, the work a live port does: n threads each decode the clip once at the stream's
// own rate, stream i starting i / n of a frame interval after stream 0 (live streams do not arrive in
// step), while the GUI event loop runs; each first decodes the clip once in a burst, unmeasured, so
// that the measure sees running streams, not their start. hookFor(i), when given, is the picture hook
// of stream i (runs on that stream's thread). Its CPU is the whole process's over the paced loop.
BareRun RunPacedStreams(const LiveClip& clip, PortThreads threads, int n, long loopPictures,
                        const std::function<PictureHook(int)>& hookFor = {});

// The measuring windows of the live-video benchmarks: seconds measured after a warm-up, repetitions, and
// devsim's clip loop length.
struct RunTiming {
    int seconds = 10;
    int warmup = 3;
    int reps = 3;
    int clipSeconds = 10;
};
// Takes argv[i] when it is --quick (2 s windows after 1 s of warm-up, 2 repetitions, 2 s loops),
// --seconds S or --reps R (advancing i past a value); false for any other argument.
bool ParseTimingOption(int argc, char** argv, int& i, RunTiming& timing);

// Runs the GUI event loop for ms milliseconds.
void RunEvents(int ms);

} // namespace bench
