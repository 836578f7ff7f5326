/*
 * Implements the live-video benchmark rig and its reference sides. LiveRig loads the SDK tree,
 * creates the decode channels, starts devsim and logs in to both recorders. FeedChannel and
 * onCaptureData are plug-in data callbacks that run on its receive thread: one forwards blocks to
 * a decode channel, the other gathers one loop of access units into a LiveClip under the clip's
 * mutex. RunBareStreams and RunPacedStreams then decode that clip on n threads; the paced one
 * warms every stream and releases them all together before timing. RunEvents keeps the GUI event
 * loop turning while the main thread waits.
 */
#include "LiveRig.h"
#include "TestPaths.h"

#include "Measure.h"
#include "MediaFrame.h"
#include "NetSdkApi.h"
#include "QuenSDK.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace bench {

int FeedChannel(int, int dataType, const unsigned char* data, int length, void* user)
{
    // user is the ChannelFeed given when the stream was started.
    auto* feed = static_cast<ChannelFeed*>(user);
    mediaframe::FrameHeader h;
    // Only blocks with a valid header and a video codec are counted; every other block is still
    // forwarded below.
    if (length >= 0 && mediaframe::readHeader(data, size_t(length), &h) == mediaframe::HeaderError::None &&
        mediaframe::isVideo(h.codec)) {
        ++feed->videoUnits;
        if (feed->timing) {
            // Lateness is the current epoch time minus the unit's stamp: a stamp of 1000 read at
            // 1040 gives 40 ms.
            const double lateMs = double(QDateTime::currentMSecsSinceEpoch()) - double(h.timeMs);
            std::lock_guard<std::mutex> lock(feed->mutex);
            feed->arrivalMs.push_back(lateMs);
        }
    }
    // Every block is forwarded, counted or not.
    feed->channel->InputData(data, length, dataType);
    return 1;
}

std::vector<double> ChannelFeed::takeArrivals()
{
    std::lock_guard<std::mutex> lock(mutex);
    std::vector<double> taken;
    // Swapping under the lock hands the arrivals over and leaves the vector empty, so each arrival
    // is returned once.
    taken.swap(arrivalMs);
    return taken;
}

namespace {

int onCaptureData(int, int, const unsigned char* data, int length, void* user)
{
    auto* c = static_cast<LiveClip*>(user);
    mediaframe::FrameHeader h;
    // Non-video, malformed and truncated blocks (shorter than header plus payload) are dropped
    // before the lock is taken.
    if (length < 0 || mediaframe::readHeader(data, size_t(length), &h) != mediaframe::HeaderError::None ||
        !mediaframe::isVideo(h.codec) || size_t(length) < mediaframe::kHeaderSize + h.payloadLen)
        return 1;
    std::lock_guard<std::mutex> lock(c->mutex);
    // Units before the first key frame are skipped, so the clip starts on a key frame; once done
    // is set, nothing more is added.
    if (c->done || (c->packets.empty() && !h.keyFrame))
        return 1;
    // Any video codec other than H264 is taken as HEVC.
    c->codec = h.codec == mediaframe::MediaCodec::H264 ? AV_CODEC_ID_H264 : AV_CODEC_ID_HEVC;
    c->width = h.width;
    c->height = h.height;
    if (c->packets.empty())
        c->firstMs = h.timeMs;
    c->lastMs = h.timeMs;
    c->packets.push_back(makePacket(data + mediaframe::kHeaderSize, h.payloadLen, h.keyFrame));
    // With want 0, done is set after the first packet.
    if (c->packets.size() >= c->want)
        c->done = true;
    return 1;
}

} // namespace

LiveRig::LiveRig() : m_registry(TestPaths::BinDir()) {}

bool LiveRig::start()
{
    // Fails when LoadAll reports an error or there is no net SDK at index 0.
    if (m_registry.LoadAll() != 0 || !m_registry.GetNetSdk(0)) {
        std::fprintf(stderr, "the SDK tree in %s did not load\n", qPrintable(TestPaths::BinDir()));
        return false;
    }
    m_net = m_registry.GetNetSdk(0);
    // The result of start is whether all kMaxChannels decode channels were created.
    return m_pool.CreateChannels(DecodeChannelPool::kMaxChannels);
}

bool LiveRig::startDevices(const std::string& clip, int clipSeconds)
{
    m_clip = clip;
    const QString fleet =
        QStringLiteral("[fleet]\nclip_seconds=%1\nclip=%2\n"
                       "[device.d1]\ntype=nvr\ndigital=64\naudio=0\nmain=704x576\nmax_connections=4\n"
                       "[device.hd]\ntype=nvr\ndigital=16\naudio=0\nmain=1920x1080\nmax_connections=4\n")
            .arg(clipSeconds)
            .arg(QString::fromStdString(clip));
    // A motion clip is encoded at devsim's start: 1080p takes a while on a loaded machine.
    if (!m_sim.start(fleet, 600000)) {
        std::fprintf(stderr, "devsim: %s\n", qPrintable(m_sim.error()));
        return false;
    }
    for (const char* device : {"d1", "hd"}) {
        LOGIN_DEVICE_INFO info{};
        int error = 0;
        // Logs in to the local port that devsim reports for this device.
        const int login = m_net->LoginDevice("127.0.0.1", m_sim.port(QLatin1String(device)), "admin", "admin",
                                             &info, &error, QUEN_LOGIN_DIRECT);
        // A handle <= 0 means failure; logins made before this one stay in m_logins until
        // stopDevices.
        if (login <= 0) {
            std::fprintf(stderr, "login to %s failed: %d\n", device, error);
            return false;
        }
        m_logins[device] = login;
    }
    return true;
}

void LiveRig::stopDevices()
{
    for (const auto& l : m_logins)
        m_net->Logout(l.second);
    // After the clear, a second stopDevices only stops devsim.
    m_logins.clear();
    m_sim.stop();
}

bool CaptureLiveClip(NetSdkApi* net, int login, int channel, size_t want, int width, int height,
                     int timeoutMs, LiveClip& out)
{
    // Set before the stream starts, because the callback compares against it.
    out.want = want;
    int error = 0;
    const int stream = net->StartRealPlay(login, channel, 0, 0, &onCaptureData, &out, &error);
    if (stream <= 0) {
        std::fprintf(stderr, "stream error %d\n", error);
        return false;
    }
    QElapsedTimer timer;
    timer.start();
    // Events run in 100 ms steps, so the wait can go past timeoutMs by up to one step.
    while (!out.done && timer.elapsed() < timeoutMs)
        RunEvents(100);
    // The stream stops before out is examined, so no more units arrive while it is checked.
    net->StopRealPlay(stream, login, channel);
    std::lock_guard<std::mutex> lock(out.mutex);
    // A clip of the wrong picture size fails even when it is complete.
    if (!out.done || out.width != width || out.height != height) {
        std::fprintf(stderr, "captured %zu of %zu access units at %dx%d\n", out.packets.size(), out.want,
                     out.width, out.height);
        return false;
    }
    return true;
}

double LiveClip::frameSeconds() const
{
    constexpr double kDefault = 0.04;
    // Fewer than two units, or stamps that do not increase, give the 0.04 s default.
    if (packets.size() < 2 || lastMs <= firstMs)
        return kDefault;
    // For example, 251 units spanning 10000 ms give 10 / 250 = 0.04 s; only values between 1 ms
    // and 1 s are accepted.
    const double interval = double(lastMs - firstMs) / 1000.0 / double(packets.size() - 1);
    return interval > 0.001 && interval < 1 ? interval : kDefault;
}

BareRun RunPacedStreams(const LiveClip& clip, PortThreads threads, int n, long loopPictures,
                        const std::function<PictureHook(int)>& hookFor)
{
    // One count per stream; -1 marks a decoder that did not open.
    std::vector<long> pictures(size_t(n), 0);
    std::vector<PictureHook> hooks;
    for (int i = 0; i < n; ++i)
        hooks.push_back(hookFor ? hookFor(i) : PictureHook());
    // Every stream warms up, then all start together when the measure begins.
    std::mutex mutex;
    std::condition_variable started;
    int warm = 0;
    bool go = false;
    std::atomic<int> finished{0};
    const double frame = clip.frameSeconds();
    // Rounded to the nearest whole rate: 0.04 s gives 25, and 0.0333 s gives 30.
    const int fps = int(1 / frame + 0.5);
    // For example, 250 packets at 25 fps give 250.5 / 25 = 10.02 s.
    const double loopSeconds = (double(clip.packets.size()) + 0.5) / fps; // one loop of the packets
    std::vector<std::thread> workers;
    for (int i = 0; i < n; ++i)
        workers.emplace_back([&, i] {
            BareDecoder decoder(clip.codec, threads);
            if (decoder.open()) {
                for (const Packet& p : clip.packets)
                    decoder.decode(p.get());
            }
            // Pictures from the burst are subtracted later, and the hook is set only after the
            // burst, so both see only the paced loop.
            const long warmPictures = decoder.pictures();
            decoder.setPictureHook(hooks[size_t(i)]);
            {
                std::unique_lock<std::mutex> lock(mutex);
                ++warm;
                // warm is raised under the lock, then the thread waits for go, which the main
                // thread sets under the same lock.
                started.wait(lock, [&] { return go; });
            }
            if (decoder.open())
                decoder.decodePaced(clip.packets, fps, loopSeconds, frame * i / n);
            pictures[size_t(i)] = decoder.open() ? decoder.pictures() - warmPictures : -1;
            ++finished;
        });
    // Polls every 10 ms with the event loop running until every stream has warmed up.
    for (;;) {
        {
            std::lock_guard<std::mutex> lock(mutex);
            if (warm == n)
                break;
        }
        RunEvents(10);
    }
    // The stopwatch starts only after every warm-up, so the bursts are not measured.
    const Stopwatch watch;
    {
        std::lock_guard<std::mutex> lock(mutex);
        go = true;
    }
    started.notify_all();
    // Waits with events running; the joins follow only once every worker has finished, so they do
    // not block the GUI thread.
    while (finished.load() < n)
        RunEvents(10);
    for (std::thread& t : workers)
        t.join();
    BareRun run;
    run.cpu = watch.cpu();
    run.wall = watch.wall();
    run.ok = true;
    for (long p : pictures) {
        // ok needs exactly loopPictures from every stream; a stream that failed adds its -1 to the
        // total and makes ok false.
        run.ok = run.ok && p == loopPictures;
        run.pictures += double(p);
    }
    return run;
}

BareRun RunBareStreams(const LiveClip& clip, PortThreads threads, int n, long loopPictures)
{
    std::vector<long> pictures(size_t(n), 0);
    // No warm-up here: the measure includes creating the threads and opening each decoder.
    const Stopwatch watch;
    std::vector<std::thread> workers;
    for (int i = 0; i < n; ++i)
        workers.emplace_back([&, i] { pictures[size_t(i)] = bareDecode(clip.codec, threads, clip.packets); });
    for (std::thread& t : workers)
        t.join();
    BareRun run;
    run.cpu = watch.cpu();
    run.wall = watch.wall();
    run.ok = true;
    for (long p : pictures) {
        run.ok = run.ok && p == loopPictures;
        run.pictures += double(p);
    }
    return run;
}

bool ParseTimingOption(int argc, char** argv, int& i, RunTiming& timing)
{
    const std::string a = argv[i];
    const bool hasValue = i + 1 < argc;
    if (a == "--quick") {
        timing.seconds = 2;
        timing.warmup = 1;
        timing.reps = 2;
        timing.clipSeconds = 2;
    } else if (a == "--seconds" && hasValue) {
        // The value is clamped to at least 1, so non-numeric text, which atoi reads as 0, gives 1;
        // the flag without a value returns false.
        timing.seconds = std::max(1, std::atoi(argv[++i]));
    } else if (a == "--reps" && hasValue) {
        timing.reps = std::max(1, std::atoi(argv[++i]));
    } else {
        // An unknown argument leaves both i and timing unchanged.
        return false;
    }
    return true;
}

void RunEvents(int ms)
{
    QEventLoop loop;
    // The timer quits the loop, so exec returns after about ms, having handled events meanwhile.
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

} // namespace bench
