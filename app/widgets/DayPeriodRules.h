#pragma once
// The rules of a day of up to six periods, drawn and erased with the mouse on a bar of equal cells
// and typed in a period dialog: the bar's geometry, the cell under a point, a stroke from the press
// point, the six-period limit, adding, merging and erasing periods, the dialog's end-of-day rule and
// the choice of days a dialog copies to. Plain functions and values, no widgets: the arming-time bar
// (96 cells of 15 minutes) and the record-plan table (48 cells of 30 minutes, a record-type mask per
// period) share them.
//
// A period carries a type mask. Periods are compared only when one mask contains the other; a mask of
// 0 marks a free slot. The arming schedule has one type (kArmedMask); the record plan has three bits
// (regular 4, motion 2, alarm 1), and a stroke or an erase works on one of them.
//
// Any thread; no state is shared.
#include <array>

#include "AlarmLinkItem.h"
#include "TextKey.h"

namespace DayPeriods {

constexpr int kSlots = 6;
constexpr int kDays = 7;
constexpr int kDaySeconds = 86400;
// The one type of an arming period.
constexpr int kArmedMask = 1;
// Shown when a stroke would need a seventh period or would drop part of one.
constexpr const char* kRefusalKey = TEXT_KEY("RecordPlan.The Period amount shall not be more than 6!");
// Shown when a dialog section begins after it ends.
constexpr const char* kBeginAfterEndKey =
    TEXT_KEY("RecordPlan.The begin time should smaller than the end time");

// One period: seconds of the day, begin to end (86400 is 24:00:00), and its types (0: a free slot).
struct Span {
    int begin = 0;
    int end = 0;
    int mask = 0;
    bool IsFree() const { return mask == 0; }
    bool operator==(const Span& o) const { return begin == o.begin && end == o.end && mask == o.mask; }
    bool operator!=(const Span& o) const { return !(*this == o); }
};
using Day = std::array<Span, kSlots>;
using Week = std::array<Day, kDays>;

// A bar of `cells` equal cells of `cellSeconds` each, starting `left` pixels from the widget's left
// edge; the cell width is what the widget's width leaves, in whole pixels.
struct BarGeometry {
    int width = 0;
    int left = 10;
    int cells = 96;
    int cellSeconds = 900;

    // 0 when the bar is too narrow for cells: then nothing can be hit.
    int CellWidth() const { return (cells > 0 && width > left) ? (width - left) / cells : 0; }
    bool Usable() const { return CellWidth() > 0; }
    int BarEnd() const { return left + cells * CellWidth(); }
    // The cell under x, truncated toward zero (x inside the bar gives 0 .. cells); only for a
    // usable bar.
    int CellOf(int x) const;
};
// The arming-time bar: 96 cells of 15 minutes. The record-plan table: 48 cells of 30 minutes.
inline BarGeometry ArmingBar(int width)
{
    return {width, 10, 96, 900};
}
inline BarGeometry RecordBar(int width)
{
    return {width, 10, 48, 1800};
}

// Whether the cell under x lies wholly inside a period sharing a type with `mask`; false outside the
// bar and on an unusable bar.
bool IsCellSet(const Day& day, const BarGeometry& bar, int x, int mask);

// Whether no slot is free.
bool IsFull(const Day& day);

// Adds p to the first slot that takes it: a free slot, or a period of comparable types that p
// overlaps or touches (the periods join; types that only one of them has keep their old extent and
// move on to the next slots). False, with the day changed only in part, when some of p's types
// found no slot; callers that must not lose anything work on a copy.
bool AddPeriod(Day& day, Span p);
// Builds the day anew by adding its periods in order into six free slots: free slots go to the end,
// a period joins an earlier one it overlaps or touches. One pass: two periods that come to overlap
// only through a later one's extension stay apart until the next merge. False when something would
// not fit (the day is then unchanged).
bool MergePeriods(Day& day);
// Removes the range [begin, end] of the types in `mask` (one type) from the periods: shortens,
// splits or removes them; the other types of a period keep its old extent in a slot of their own.
// False, with the day unchanged, when that needs a seventh slot.
bool ErasePeriod(Day& day, int begin, int end, int mask);

enum class StrokeResult {
    Ignored, // nothing to do (the stroke is empty, or the bar unusable)
    Applied, // the day changed as the stroke says
    Refused, // the six-period limit: the day is unchanged; show kRefusalKey and end the stroke
};

// One step of a stroke from pressX to x: draws (or erases) the cells from the pressed one to the one
// under x, the latter excluded, the former always included; clamped to the bar (beyond the right end
// is 24:00:00). A full day accepts a drawn range only when one of its ends lies within a period, and
// refuses an erase that would split a period; anything that would need a seventh slot is refused (an
// erase inside a period that carries other types too needs two more slots: one for the other types,
// one for the second part).
// Drawing merges the day afterwards.
StrokeResult ApplyStroke(Day& day, const BarGeometry& bar, int pressX, int x, bool draw, int mask);

// The mouse on a bar: a press fixes whether the stroke draws (the cell under it is not set) or
// erases, and applies the stroke; a move while pressed, at least a cell width from the press,
// applies the whole stroke again (so a stroke only grows); a release that far away applies it once
// more and ends it. A refusal ends the stroke at once. On an unusable bar every call is ignored.
class StrokeTracker {
public:
    StrokeResult Press(Day& day, const BarGeometry& bar, int x, int mask);
    StrokeResult Move(Day& day, const BarGeometry& bar, int x, int mask);
    StrokeResult Release(Day& day, const BarGeometry& bar, int x, int mask);
    bool Pressed() const { return m_pressed; }
    bool Drawing() const { return m_draw; }

private:
    StrokeResult Apply(Day& day, const BarGeometry& bar, int x, int mask);
    bool m_pressed = false;
    bool m_draw = true;
    int m_pressX = 0;
};

// Where a period is painted: x and width in pixels on the bar. A period ending at 23:59:59 reaches
// the right end; a period shorter than one pixel is one pixel wide. False for a period that is
// empty (begin not before end), free, or on an unusable bar. Never changes the period.
bool PixelSpan(const Span& p, const BarGeometry& bar, int* x, int* width);

// The dialog's time edits: a time with hour 24 is shown as 23:59:59; an end typed as 23:59:xx is
// stored as 24:00:00, any other end as typed.
int ShownTime(int seconds);
int StoredEnd(int seconds);

// A section of the period dialog as typed: begin and end in seconds and the types it carries.
struct Section {
    int begin = 0;
    int end = 0;
    int mask = 0;
};
// The dialog's OK: false, with *out untouched, when a section begins after it ends (equal times
// are allowed); else the sections with their ends stored (StoredEnd), merged into six slots.
bool SectionsToDay(const std::array<Section, kSlots>& sections, Day* out);

// The days a period dialog copies its result to: the edited day always, others by choice; "all"
// is the state of the copy-to-all box.
class CopyDays {
public:
    // Marks the edited day (0 Sunday .. 6 Saturday): its flag is set and stays set.
    void SetEditedDay(int day);
    int EditedDay() const { return m_edited; }
    // The copy-to-all box changed: every other day follows it.
    void SetAll(bool on);
    // A day box changed; returns whether the copy-to-all box is now checked (the box was checked
    // and every day is chosen). The edited day's flag cannot be cleared.
    bool SetDay(int day, bool on);
    bool IsSet(int day) const { return day >= 0 && day < kDays && m_flags[day]; }
    bool AllSet() const;

private:
    std::array<bool, kDays> m_flags{};
    int m_edited = 0;
};
// Copies the day over every chosen day of the week.
void CopyToDays(const Day& day, const CopyDays& choice, Week& week);

// The arming schedule in these terms: a period is armed (kArmedMask) when it begins before it
// ends, times clamped to 00:00:00 .. 24:00:00; anything else is a free slot. A free slot is written
// back as 00:00:00 - 00:00:00.
Day FromDefence(const DefencePeriod (&periods)[DefenceWeek::kPeriods]);
void ToDefence(const Day& day, DefencePeriod (&periods)[DefenceWeek::kPeriods]);
// Seconds of the day as hours, minutes and seconds (86400 gives 24:00:00).
void SplitSeconds(int seconds, int* hour, int* minute, int* second);

} // namespace DayPeriods
