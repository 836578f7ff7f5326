/*
 * Maps media times to clock times from an anchor at 2 to the power of minus the speed step,
 * re-anchoring on a backward or overlong step or on excessive lateness; also converts between a
 * file position and its media time.
 */
#include "Pacer.h"

#include <algorithm>
#include <cmath>

namespace playapi {

void Pacer::anchor(int64_t mediaMs, int64_t nowUs)
{
    m_anchored = true;
    m_anchorMs = mediaMs;
    m_anchorUs = nowUs;
}

void Pacer::reanchor(int64_t nowUs)
{
    if (m_haveLast)
        anchor(m_lastMs, nowUs);
    else
        m_anchored = false;
}

int64_t Pacer::dueUs(int64_t mediaMs, int64_t nowUs)
{
    if (m_anchored && m_haveLast) {
        const int64_t step = mediaMs - m_lastMs;
        // A step back, or one beyond three seconds, drops the anchor.
        if (step < 0 || step > kMaxGapMs)
            m_anchored = false;
    }
    if (!m_anchored) {
        anchor(mediaMs, nowUs);
        return nowUs;
    }
    const double scale = std::ldexp(1.0, -m_speedStep); // 2^-step: media ms -> clock ms
    // For example, step 1 halves the scale: 40 ms of media past the anchor is due 20000 us after
    // it.
    const int64_t due =
        m_anchorUs + static_cast<int64_t>(std::llround((mediaMs - m_anchorMs) * 1000.0 * scale));
    if (nowUs - due > kMaxLateUs) {
        anchor(mediaMs, nowUs);
        return nowUs;
    }
    return due;
}

int64_t timeAtPosition(int64_t firstMs, int64_t lastMs, double position)
{
    if (lastMs <= firstMs)
        return firstMs;
    const double p = std::clamp(position, 0.0, 1.0);
    return firstMs + static_cast<int64_t>(p * static_cast<double>(lastMs - firstMs));
}

double positionOfTime(int64_t timeMs, int64_t firstMs, int64_t lastMs)
{
    if (lastMs <= firstMs)
        return 0.0;
    const double p = static_cast<double>(timeMs - firstMs) / static_cast<double>(lastMs - firstMs);
    return std::clamp(p, 0.0, 1.0);
}

} // namespace playapi
