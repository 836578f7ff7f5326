#pragma once
// Follows the picture time that a decode channel shows (whole seconds, PLAYAPI_INFO_PICTURE_TIME) and
// notes the moment of each step to another second on the steady clock. A thread of its own looks every
// 2 ms, so a step's moment is known within a few milliseconds also on a busy machine, where the GUI
// thread's turns come late. A rate judged from one step to another is free of the rounding to whole
// seconds and of the moments at which the test gets to look; the steady clock is the one the decoder
// paces by. It also notes the moment at which the channel last handed over a picture, so a test can
// tell when the pictures stopped.
//
// Threads: the test's thread constructs, reads and destroys (which joins the watching thread); the
// watching thread only asks the channel (any thread may). m_mutex guards the steps; the moment of the
// last picture is an atomic.
#include <QDateTime>
#include <QString>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

#include "CDecodeChannel.h"

class PictureSteps {
public:
    struct Step {
        int64_t us;     // steady clock
        int64_t second; // the picture time stepped to (seconds since 1970)
    };
    static constexpr int kLookEveryMs = 2;

    // The first picture time seen is where the steps start from: its moment is not a step's.
    explicit PictureSteps(CDecodeChannel* channel) : m_channel(channel), m_thread([this] { Watch(); }) {}
    ~PictureSteps()
    {
        m_stop = true;
        m_thread.join();
    }
    PictureSteps(const PictureSteps&) = delete;
    PictureSteps& operator=(const PictureSteps&) = delete;

    // The moment (steady clock, as NowUs) at which the channel last handed over a picture after the
    // first look; 0 while it has handed over none since.
    int64_t LastPictureUs() const { return m_lastPictureUs.load(); }
    static int64_t NowUs()
    {
        return std::chrono::duration_cast<std::chrono::microseconds>(
                   std::chrono::steady_clock::now().time_since_epoch())
            .count();
    }

    // Whether a pause asked at askedUs and answered at answeredUs (as NowUs) stilled the channel ahead
    // of its answer: empty when the answer came stillMs or more after the ask and no picture came in the
    // stillMs before the answer; else what was seen.
    QString StillBeforeAnswer(int64_t askedUs, int64_t answeredUs, int stillMs) const
    {
        const int64_t stillUs = int64_t(stillMs) * 1000;
        const int64_t sincePicture = answeredUs - LastPictureUs();
        if (answeredUs - askedUs >= stillUs && sincePicture >= stillUs)
            return QString();
        return QStringLiteral("answered %1 ms after the ask, a picture %2 ms before the answer")
            .arg((answeredUs - askedUs) / 1000)
            .arg(sincePicture / 1000);
    }

    std::vector<Step> Steps() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_steps;
    }

    // The pace of the play: seconds of picture time per second of the clock, the median of those of
    // the single steps, so that a stall (a machine too busy to decode or to send) does not count as
    // pace; 0 with fewer than two steps.
    static double Pace(const std::vector<Step>& steps)
    {
        std::vector<double> paces;
        for (size_t i = 1; i < steps.size(); ++i)
            if (steps[i].us > steps[i - 1].us)
                paces.push_back(double(steps[i].second - steps[i - 1].second) * 1e6 /
                                double(steps[i].us - steps[i - 1].us));
        if (paces.empty())
            return 0;
        std::sort(paces.begin(), paces.end());
        const size_t mid = paces.size() / 2;
        return paces.size() % 2 ? paces[mid] : (paces[mid - 1] + paces[mid]) / 2;
    }
    // How far, in milliseconds of the clock, the play ran ahead of a play at this speed (1.0 normal)
    // between any two of the steps: what it showed faster than its speed, catching up after a stall.
    static double MostAheadMs(const std::vector<Step>& steps, double speed)
    {
        double most = 0;
        for (size_t i = 0; i < steps.size(); ++i)
            for (size_t j = i + 1; j < steps.size(); ++j)
                most = std::max(most, double(steps[j].second - steps[i].second) * 1000.0 / speed -
                                          double(steps[j].us - steps[i].us) / 1000.0);
        return most;
    }

private:
    bool PictureSecond(int64_t* second) const
    {
        int32_t fields[6] = {};
        int returned = 0;
        if (!m_channel || !m_channel->QueryInfo(PLAYAPI_INFO_PICTURE_TIME, reinterpret_cast<char*>(fields),
                                                int(sizeof fields), &returned))
            return false;
        const QDateTime t(QDate(fields[0], fields[1], fields[2]), QTime(fields[3], fields[4], fields[5]));
        if (!t.isValid())
            return false;
        *second = t.toSecsSinceEpoch();
        return true;
    }
    void Watch()
    {
        bool seen = false;
        int64_t last = 0;
        quint64 lastCount = m_channel ? m_channel->PictureCount() : 0;
        while (!m_stop.load()) {
            const quint64 count = m_channel ? m_channel->PictureCount() : 0;
            if (count != lastCount) {
                lastCount = count;
                m_lastPictureUs = NowUs();
            }
            int64_t second = 0;
            if (PictureSecond(&second) && (!seen || second != last)) {
                const int64_t now = NowUs();
                if (seen) {
                    std::lock_guard<std::mutex> lock(m_mutex);
                    m_steps.push_back(Step{now, second});
                }
                seen = true;
                last = second;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(kLookEveryMs));
        }
    }

    CDecodeChannel* const m_channel;
    std::atomic<bool> m_stop{false};
    std::atomic<int64_t> m_lastPictureUs{0};
    mutable std::mutex m_mutex;
    std::vector<Step> m_steps;
    std::thread m_thread; // last: starts once the fields above exist
};
