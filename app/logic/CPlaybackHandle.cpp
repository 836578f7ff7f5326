#include "CPlaybackHandle.h"

#include <QDateTime>
#include <cstring>
#include <iterator>

namespace {

struct TagType {
    char letter;
    int type;
};
constexpr TagType kTags[] = {{'A', 1}, {'D', 2}, {'R', 3}, {'M', 4}, {'I', 5}};

// Opaque RGB as QRgb holds it (0xffRRGGBB).
constexpr uint32_t Rgb(uint32_t r, uint32_t g, uint32_t b)
{
    return 0xff000000u | (r << 16) | (g << 8) | b;
}
constexpr uint32_t kTypeColors[] = {Rgb(255, 241, 0), Rgb(0, 0, 255), Rgb(231, 129, 39),
                                    Rgb(0, 255, 0),   Rgb(255, 0, 0), Rgb(145, 65, 255)};

// Seconds since the start of the day of a local time.
int SecondOfDay(const QDateTime& t)
{
    return t.time().msecsSinceStartOfDay() / 1000;
}

} // namespace

int CPlaybackHandle::TimeBarType(const VG_Record_File_Info& entry)
{
    const size_t length = strnlen(entry.szFileName, sizeof entry.szFileName);
    const char* open = static_cast<const char*>(std::memchr(entry.szFileName, '[', length));
    if (open) {
        const size_t at = size_t(open - entry.szFileName);
        if (at + 2 < length && open[2] == ']') {
            for (const TagType& tag : kTags) {
                if (open[1] == tag.letter)
                    return tag.type;
            }
        }
    }
    return entry.byRecordType;
}

uint32_t CPlaybackHandle::TimeBarColor(int recordType)
{
    if (recordType < 0 || recordType >= int(std::size(kTypeColors)))
        return kTimeBarGrey;
    return kTypeColors[recordType];
}

int CPlaybackHandle::FillTimeBarColors(uint32_t* colors, const VG_Record_Result_Info& result, QDate shownDay)
{
    if (!colors)
        return 0;
    for (const VG_Record_File_Info& entry : result.files) {
        if (entry.tEnd < entry.tStart)
            continue;
        const QDateTime start = QDateTime::fromSecsSinceEpoch(entry.tStart);
        const QDateTime end = QDateTime::fromSecsSinceEpoch(entry.tEnd);
        if (end.date() < shownDay || start.date() > shownDay)
            continue;
        const int from = start.date() < shownDay ? 0 : SecondOfDay(start);
        const int to = end.date() > shownDay ? kSecondsPerDay - 1 : SecondOfDay(end);
        const uint32_t color = TimeBarColor(TimeBarType(entry));
        for (int s = from; s < to; ++s)
            colors[s] = color;
    }
    return int(result.files.size());
}
