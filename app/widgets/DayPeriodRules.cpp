/*
 * Keeps a day's armed periods in a fixed array of kSlots spans, each a range of seconds with a
 * type mask. Mouse strokes on a bar of cells become ranges through StrokeTracker's press, move and
 * release and ApplyStroke. Drawing merges ranges via AddPeriod and MergePeriods; erasing cuts them
 * via ErasePeriod. Both work on a copy that replaces the day only on success, so a stroke that
 * needs more slots than remain leaves the day as it was. The rest converts to and from
 * DefencePeriod records and editor sections, and copies a day onto chosen weekdays.
 */
#include "DayPeriodRules.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace DayPeriods {

int BarGeometry::CellOf(int x) const
{
    const int cw = CellWidth();
    if (cw <= 0)
        return 0;
    // Truncation goes towards zero, so a point slightly left of the bar still gives cell 0. With
    // left 10 and cell width 20, x 55 gives trunc(45 / 20) = 2.
    return static_cast<int>(std::trunc(double(x - left) / double(cw)));
}

namespace {

bool Shares(const Span& p, int mask)
{
    return (p.mask & mask) != 0;
}

// Whether t lies within p, both ends included.
bool Contains(const Span& p, int t)
{
    return p.begin <= t && t <= p.end;
}

// Index of the first free slot, kSlots when there is none.
int FirstFree(const Day& day)
{
    for (int i = 0; i < kSlots; ++i)
        if (day[i].IsFree())
            return i;
    return kSlots;
}

void RemoveSlot(Day& day, int j)
{
    for (int k = j; k + 1 < kSlots; ++k)
        day[k] = day[k + 1];
    day[kSlots - 1] = Span();
}

} // namespace

bool IsCellSet(const Day& day, const BarGeometry& bar, int x, int mask)
{
    // A cell is set only when a single period sharing a type covers it whole. With 1800-second
    // cells, cell 2 needs a period reaching from 3600 to 5400.
    if (!bar.Usable() || x < bar.left || x > bar.BarEnd())
        return false;
    const int cell = bar.CellOf(x);
    const int from = cell * bar.cellSeconds;
    const int to = from + bar.cellSeconds;
    return std::any_of(day.begin(), day.end(),
                       [&](const Span& p) { return Shares(p, mask) && p.begin <= from && p.end >= to; });
}

bool IsFull(const Day& day)
{
    return FirstFree(day) == kSlots;
}

bool AddPeriod(Day& day, Span n)
{
    for (Span& p : day) {
        // n's mask has reached 0 once all of its types have been placed in earlier slots.
        if (n.mask == 0)
            return true;
        const int common = p.mask & n.mask;
        // A mask that is neither part of nor the whole of the other cannot be joined without
        // splitting types, so only an empty slot takes it.
        if (common == 0 || (common != p.mask && common != n.mask)) {
            // Not comparable: only a free slot takes it.
            if (p.IsFree()) {
                p = n;
                return true;
            }
            continue;
        }
        const int t = p.begin, u = p.end, o = n.begin, v = n.end;
        // With the same mask, p 100..200 and n 200..300 pass this test, since 200 < 200 is false,
        // and join into 100..300.
        if (u < o || v < t)
            continue; // disjoint; touching periods join
        // The extent of the two together.
        const int begin = std::min(t, o);
        const int end = std::max(u, v);
        const bool nInsideP = t <= o && v <= u;
        if (p.mask == n.mask) {
            p.begin = begin;
            p.end = end;
            return true;
        }
        // Example: p mask 1 over 100..200 and n mask 3 over 150..400 leave p as mask 1 over
        // 100..400, and n goes on as mask 2 over 150..400.
        if (common == p.mask) {
            // n carries more types: p grows, n goes on with the types p lacks.
            p.begin = begin;
            p.end = end;
            n.mask &= ~p.mask;
            continue;
        }
        // p carries more types: the drawn ones take the joint extent, the others keep p's old
        // extent and go on as the new n.
        if (nInsideP)
            return true;
        const Span old = p;
        p.begin = begin;
        p.end = end;
        p.mask = common;
        n = old;
        n.mask = old.mask & ~common;
    }
    // Types still left here found no free slot, and the caller drops its copy.
    return n.mask == 0;
}

bool MergePeriods(Day& day)
{
    // Rebuilds from an empty day, so spans that came to overlap are joined. The day is left as it
    // was if the result needs more than kSlots.
    Day merged{};
    for (const Span& p : day)
        if (!p.IsFree() && !AddPeriod(merged, p))
            return false;
    day = merged;
    return true;
}

bool ErasePeriod(Day& day, int begin, int end, int mask)
{
    Day work = day;
    int n = FirstFree(work);
    for (int j = 0; j < n;) {
        Span& p = work[j];
        if (!Shares(p, mask)) {
            ++j;
            continue;
        }
        // p 100..500 erased over 200..300 is inside: p becomes 100..200 and a new slot takes
        // 300..500. An erase that only touches an end at a single point matches none of the four
        // cases.
        const bool inside = p.begin < begin && end < p.end;
        const bool covered = begin <= p.begin && p.end <= end;
        const bool head = begin <= p.begin && p.begin < end && end < p.end;
        const bool tail = p.begin < begin && begin < p.end && p.end <= end;
        if (!inside && !covered && !head && !tail) {
            ++j;
            continue;
        }
        // Example: p mask 3 erased for mask 1 moves mask 2 with p's full extent to a new slot, and
        // only mask 1 is cut.
        if (p.mask & ~mask) {
            // The other types keep the whole period in a slot of their own.
            if (n == kSlots)
                return false;
            work[n++] = {p.begin, p.end, p.mask & ~mask};
            p.mask &= mask;
        }
        if (inside) {
            if (n == kSlots)
                return false;
            work[n++] = {end, p.end, p.mask};
            p.end = begin;
        } else if (covered) {
            RemoveSlot(work, j);
            --n;
            // The removal shifted later slots down, so j is not advanced.
            continue; // the slot that moved into j is next
        } else if (head) {
            p.begin = end;
        } else {
            p.end = begin;
        }
        ++j;
    }
    day = work;
    return true;
}

StrokeResult ApplyStroke(Day& day, const BarGeometry& bar, int pressX, int x, bool draw, int mask)
{
    if (!bar.Usable())
        return StrokeResult::Ignored;
    const int barEnd = bar.BarEnd();
    // After clamping, a move past an edge onto the press point itself is ignored.
    pressX = std::clamp(pressX, bar.left, barEnd);
    if (x < bar.left) {
        x = bar.left;
        if (pressX == x)
            return StrokeResult::Ignored;
    }
    if (x > barEnd) {
        x = barEnd;
        if (pressX == x)
            return StrokeResult::Ignored;
    }
    int c1 = std::clamp(bar.CellOf(pressX), 0, bar.cells);
    int c2 = std::clamp(bar.CellOf(x), 0, bar.cells);
    // A press and a move within one cell cover that cell: with 1800-second cells, cell 5 gives
    // 9000..10800. c1 and c2 both equal to cells means nothing to cover.
    if (c1 == c2 && c2 != bar.cells)
        ++c2;
    if (c1 == c2)
        return StrokeResult::Ignored;
    if (c1 > c2)
        std::swap(c1, c2);
    const int begin = c1 * bar.cellSeconds;
    const int end = c2 * bar.cellSeconds;

    const auto any = [&](auto pred) {
        return std::any_of(day.begin(), day.end(), [&](const Span& p) { return Shares(p, mask) && pred(p); });
    };
    const auto splits = [&](const Span& p) { return p.begin < begin && end < p.end; };
    // With all slots taken, drawing must touch an existing period at begin or end so that it can
    // grow, and an erase must not need a split. Either kind of stroke is refused up front
    // otherwise.
    if (IsFull(day)) {
        if (draw && !any([&](const Span& p) { return Contains(p, begin) || Contains(p, end); }))
            return StrokeResult::Refused;
        if (!draw && any(splits))
            return StrokeResult::Refused;
    }

    Day work = day;
    if (draw) {
        if (!AddPeriod(work, {begin, end, mask}) || !MergePeriods(work))
            return StrokeResult::Refused;
    } else if (!ErasePeriod(work, begin, end, mask)) {
        return StrokeResult::Refused;
    }
    day = work;
    return StrokeResult::Applied;
}

StrokeResult StrokeTracker::Apply(Day& day, const BarGeometry& bar, int x, int mask)
{
    const StrokeResult result = ApplyStroke(day, bar, m_pressX, x, m_draw, mask);
    // A refusal ends the press, so later moves are ignored until the next press.
    if (result == StrokeResult::Refused)
        m_pressed = false;
    return result;
}

StrokeResult StrokeTracker::Press(Day& day, const BarGeometry& bar, int x, int mask)
{
    if (!bar.Usable())
        return StrokeResult::Ignored;
    m_pressed = true;
    // Pressing on a set cell erases, on a clear cell draws, and that mode holds for the whole
    // stroke.
    m_draw = !IsCellSet(day, bar, x, mask);
    m_pressX = std::max(x, bar.left);
    return Apply(day, bar, x, mask);
}

StrokeResult StrokeTracker::Move(Day& day, const BarGeometry& bar, int x, int mask)
{
    // Moves less than one cell width from the press point are ignored.
    if (!m_pressed || !bar.Usable() || std::abs(m_pressX - x) < bar.CellWidth())
        return StrokeResult::Ignored;
    return Apply(day, bar, x, mask);
}

StrokeResult StrokeTracker::Release(Day& day, const BarGeometry& bar, int x, int mask)
{
    if (!m_pressed)
        return StrokeResult::Ignored;
    StrokeResult result = StrokeResult::Ignored;
    if (bar.Usable() && std::abs(m_pressX - x) >= bar.CellWidth())
        result = Apply(day, bar, x, mask);
    m_pressed = false;
    return result;
}

bool PixelSpan(const Span& p, const BarGeometry& bar, int* x, int* width)
{
    // An end at kDaySeconds - 1 is drawn as kDaySeconds, so the last second reaches the bar's end.
    // With 48 cells 10 pixels wide and 1800 seconds each, begin 3600 maps to left + 20.
    const int end = p.end == kDaySeconds - 1 ? kDaySeconds : p.end;
    if (p.IsFree() || p.begin >= end || !bar.Usable())
        return false;
    const int64_t length = int64_t(bar.cells) * bar.CellWidth();
    const int64_t daySeconds = int64_t(bar.cells) * bar.cellSeconds;
    *x = int(int64_t(p.begin) * length / daySeconds) + bar.left;
    *width = std::max(1, int(int64_t(end - p.begin) * length / daySeconds));
    return true;
}

int ShownTime(int seconds)
{
    return std::clamp(seconds, 0, kDaySeconds - 1);
}

int StoredEnd(int seconds)
{
    // Ends from 23:59:00 up to just under kDaySeconds are stored as kDaySeconds, so a section
    // edited to 23:59 reaches the end of the day.
    return seconds >= 23 * 3600 + 59 * 60 && seconds < kDaySeconds ? kDaySeconds : seconds;
}

bool SectionsToDay(const std::array<Section, kSlots>& sections, Day* out)
{
    Day day{};
    for (int i = 0; i < kSlots; ++i) {
        // One inverted section fails the whole conversion and leaves out untouched.
        if (sections[i].begin > sections[i].end)
            return false;
        day[i] = {sections[i].begin, StoredEnd(sections[i].end), sections[i].mask};
    }
    if (!MergePeriods(day))
        return false;
    *out = day;
    return true;
}

void CopyDays::SetEditedDay(int day)
{
    if (day < 0 || day >= kDays)
        return;
    // The edited day is always flagged, and SetAll and SetDay never clear it.
    m_edited = day;
    m_flags[day] = true;
}

void CopyDays::SetAll(bool on)
{
    for (int d = 0; d < kDays; ++d)
        if (d != m_edited)
            m_flags[d] = on;
}

bool CopyDays::SetDay(int day, bool on)
{
    if (day >= 0 && day < kDays && day != m_edited)
        m_flags[day] = on;
    // True only when switching a day on has made every day set; switching one off always gives
    // false.
    return on && AllSet();
}

bool CopyDays::AllSet() const
{
    return std::all_of(m_flags.begin(), m_flags.end(), [](bool f) { return f; });
}

void CopyToDays(const Day& day, const CopyDays& choice, Week& week)
{
    for (int d = 0; d < kDays; ++d)
        if (choice.IsSet(d))
            week[d] = day;
}

Day FromDefence(const DefencePeriod (&periods)[DefenceWeek::kPeriods])
{
    Day day{};
    for (int i = 0; i < kSlots; ++i) {
        // Both ends are clamped into the day. An empty or inverted period leaves its slot free,
        // and every kept period gets kArmedMask.
        const int64_t begin = std::clamp<int64_t>(periods[i].Begin(), 0, kDaySeconds);
        const int64_t end = std::clamp<int64_t>(periods[i].End(), 0, kDaySeconds);
        if (begin < end)
            day[i] = {int(begin), int(end), kArmedMask};
    }
    return day;
}

// 3725 gives 1, 2, 5; kDaySeconds, as a stored day end, gives hour 24.
void SplitSeconds(int seconds, int* hour, int* minute, int* second)
{
    *hour = seconds / 3600;
    *minute = seconds % 3600 / 60;
    *second = seconds % 60;
}

void ToDefence(const Day& day, DefencePeriod (&periods)[DefenceWeek::kPeriods])
{
    for (int i = 0; i < kSlots; ++i) {
        // A free or empty slot writes a default-constructed DefencePeriod.
        DefencePeriod p;
        if (!day[i].IsFree() && day[i].begin < day[i].end) {
            SplitSeconds(day[i].begin, &p.nBeginHour, &p.nBeginMin, &p.nBeginSec);
            SplitSeconds(day[i].end, &p.nEndHour, &p.nEndMin, &p.nEndSec);
        }
        periods[i] = p;
    }
}

} // namespace DayPeriods
