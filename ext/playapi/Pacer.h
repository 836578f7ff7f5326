#pragma once
// When each picture of a playback stream or file is due on the clock. Pictures are paced by their media
// times at the current speed from an anchor (a media time and the clock time it was shown at). The
// anchor is taken again when the media time jumps (a gap in the recording, a jump back), when the port
// falls far behind (the stream starved), after a pause and after a speed change, so none of these
// makes pictures rush or stall. Pure arithmetic; used only by the port's decode thread.

#include <cstdint>

namespace playapi {

class Pacer {
public:
    // A jump of media time beyond this is a gap: the next picture is shown at once.
    static constexpr int64_t kMaxGapMs = 3000;
    // Falling further behind than this re-anchors instead of showing the backlog at full speed.
    static constexpr int64_t kMaxLateUs = 500'000;
    static constexpr int kMinSpeedStep = -3; // 1/8
    static constexpr int kMaxSpeedStep = 3;  // 8

    // Forgets the anchor: the next picture is due at once.
    void reset() { m_anchored = false; }
    // Re-anchors on the picture shown last at the given clock time (resume, speed change).
    void reanchor(int64_t nowUs);
    void setSpeedStep(int step) { m_speedStep = step; }
    int speedStep() const { return m_speedStep; }

    // Clock time at which the picture of media time mediaMs is due. Anchors when needed.
    int64_t dueUs(int64_t mediaMs, int64_t nowUs);
    // The picture of media time mediaMs was shown.
    void shown(int64_t mediaMs)
    {
        m_lastMs = mediaMs;
        m_haveLast = true;
    }

private:
    void anchor(int64_t mediaMs, int64_t nowUs);

    bool m_anchored = false;
    int64_t m_anchorMs = 0;
    int64_t m_anchorUs = 0;
    bool m_haveLast = false;
    int64_t m_lastMs = 0;
    int m_speedStep = 0;
};

// A file's position (0..1) and media time, between its first and last picture's times (as the file's
// reader gives them). timeAtPosition clamps the position; positionOfTime clamps the answer, and gives 0
// for a file whose span is empty.
int64_t timeAtPosition(int64_t firstMs, int64_t lastMs, double position);
double positionOfTime(int64_t timeMs, int64_t firstMs, int64_t lastMs);

} // namespace playapi
