#pragma once
// backupPeriod.xml: the weekly recording periods of the record plan, a list of weeks (one per day
// of the week) each holding its periods (start and end second of the day, status, record type).
//
// GUI thread only; no lock. The data manager owns one store; the record-plan page rebuilds all
// weeks and saves.
#include <QString>
#include <memory>

#include "CursorList.h"
#include "XmlStoreFile.h"

class CXmlBackupPeriod {
public:
    CXmlBackupPeriod(int id, int status, int startTime, int endTime, int type)
        : nId(id), nStatus(status), nStartTime(startTime), nEndTime(endTime), nType(type)
    {
    }
    virtual ~CXmlBackupPeriod() = default;

    int nId;        // not stored: the reader numbers a week's periods 0, 1, 2 ... in file order
    int nStatus;    // Status
    int nStartTime; // StartTime: second of the day
    int nEndTime;   // EndTime
    int nType;      // type: record type
};

class CXmlBackupWeek {
public:
    explicit CXmlBackupWeek(int weekNo) : nWeekNo(weekNo) {}
    virtual ~CXmlBackupWeek() = default;

    CXmlBackupPeriod* AddPeriod(int id, int status, int startTime, int endTime, int type);
    CXmlBackupPeriod* FindPeriod(int id) const;
    CXmlBackupPeriod* GetFirstPeriod() { return m_periods.First(); }
    CXmlBackupPeriod* GetNextPeriod() { return m_periods.Next(); }
    void ClearPeriods() { m_periods.Clear(); }
    const CursorList<CXmlBackupPeriod>& Periods() const { return m_periods; }

    int nWeekNo; // WeekNo: 0..6

private:
    CursorList<CXmlBackupPeriod> m_periods;
};

class CXmlBackupPeriodTimeManager {
public:
    CXmlBackupPeriodTimeManager() = default;
    CXmlBackupPeriodTimeManager(const CXmlBackupPeriodTimeManager&) = delete;
    CXmlBackupPeriodTimeManager& operator=(const CXmlBackupPeriodTimeManager&) = delete;

    // -101 for a null path; else remembers the path. -102 when the file cannot be read or parsed,
    // -201 without BackupManager (the weeks stay as they were: XmlStoreFile); else replaces every
    // week by the file's: 0.
    int Load(const char* path);
    // -101 without a remembered path; -102 when the file cannot be written or the last load found
    // it damaged; -103 (the file untouched, a log line) when the logged-in user lacks the Record Plan
    // page's right (UserRights::MayChange); else 0.
    int Save();

    CXmlBackupWeek* AddWeek(int weekNo);
    CXmlBackupWeek* FindWeek(int weekNo) const;
    void ClearWeeks() { m_weeks.Clear(); }
    const CursorList<CXmlBackupWeek>& Weeks() const { return m_weeks; }
    const QString& GetPath() const { return m_path; }
    // The file could not be read at its last load and is kept: saves are refused (XmlStoreFile).
    bool IsFileKept() const { return m_file.IsKept(); }

private:
    QString m_path;
    CursorList<CXmlBackupWeek> m_weeks;
    XmlStoreFile m_file;
};
