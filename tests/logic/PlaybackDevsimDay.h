#pragma once
// The devsim fleet and the recorded day of the playback tests: one NVR, times of yesterday (which its
// channels recorded), and the end notice of a play.
#include <QDateTime>
#include <cstdint>

#include "Inner_Msg_t.h"
#include "PlaybackSession.h"

inline const char* const kPlaybackFleet =
    "[fleet]\nclip_seconds=1\n"
    "[device.nvr]\nmain=160x120\nsub=96x64\ntype=nvr\ndigital=2\naudio=0\n";

inline uint32_t T(const QDateTime& t)
{
    return uint32_t(t.toSecsSinceEpoch());
}

inline QDate Yesterday()
{
    return QDate::currentDate().addDays(-1);
}

// Yesterday at noon: recorded on every channel.
inline uint32_t Noon()
{
    return T(QDateTime(Yesterday(), QTime(12, 0)));
}

// A playback notice (9) saying that the play or download of the number reached its end.
inline bool IsEnd(const Inner_Msg_t& m, int playNo)
{
    return m.param[0] == PLAYBACK_EVENT_PROGRESS && m.param[6] == playNo &&
           m.param[7] == PLAYBACK_PROGRESS_END;
}
