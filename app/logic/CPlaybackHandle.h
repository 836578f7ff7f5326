#pragma once
// The GUI-side half of playback: the time bar of a play by time. FillTimeBarColors colours the seconds
// of the shown day that the files of a record-query result cover, one 32-bit RGB value per second.
//
// Colours: by the tag in the file name ("[A]" alarm 1, "[D]" 2, "[R]" 3, "[M]" 4, "[I]" 5: the first
// "[" decides, when "]" follows two characters later), else by the entry's record type 0..5; any other
// type is painted grey, like the seconds without recording. Times are shown in local time.
//
// Threads: GUI thread (plain functions of their arguments).
#include <QDate>
#include <QObject>
#include <cstdint>

#include "PlayRecords.h"

class CPlaybackHandle : public QObject {
    Q_OBJECT

public:
    static constexpr int kSecondsPerDay = 86400;
    // The value of a second without recording (every byte 0x80: grey).
    static constexpr uint32_t kTimeBarGrey = 0x80808080u;

    // The record type a file of this name and entry type is coloured by.
    static int TimeBarType(const VG_Record_File_Info& entry);
    // The colour of a record type (grey for types outside 0..5).
    static uint32_t TimeBarColor(int recordType);
    // Colours colors[0 .. 86399] for the entries of result that touch the shown day: an entry from
    // start to end covers the seconds from its start's time of day (0 when it began on an earlier day)
    // up to, not including, its end's time of day (86399 when it ends on a later day). Later entries
    // overwrite earlier ones; entries ending before they start or outside the day are skipped. Returns
    // the number of entries of the result.
    static int FillTimeBarColors(uint32_t* colors, const VG_Record_Result_Info& result, QDate shownDay);
};
