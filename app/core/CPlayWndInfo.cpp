/*
 * Keeps the state of one video window, with every member function guarding its fields by a single
 * process-wide recursive mutex shared by all records. Reset brings a record back to idle, CopyFrom
 * carries play state from another record, and the comparisons match records by stream or channel.
 */
#include "CPlayWndInfo.h"

#include <cstring>

CPlayWndInfo::CPlayWndInfo(int wndNo, int page) : nWndNo(wndNo), nPage(page)
{
    // The constructor goes through Reset, so a new record starts from the same values an idle one
    // gets.
    Reset();
}

CPlayWndInfo::~CPlayWndInfo() = default;

std::recursive_mutex& CPlayWndInfo::StateMutex()
{
    // A function-local static, built once on first call; recursive so a thread already holding it
    // can call the locking members.
    static std::recursive_mutex mutex;
    return mutex;
}

void CPlayWndInfo::SetWindow(QWidget* widget, WId handle)
{
    std::lock_guard<std::recursive_mutex> lock(StateMutex());
    pWnd = widget;
    hWnd = handle;
}

void CPlayWndInfo::Reset()
{
    std::lock_guard<std::recursive_mutex> lock(StateMutex());
    nPlayStatus = 0;
    nState = 0;
    nWndKind = 0;
    nStreamType = 0;
    bReopen = 0;
    lDevID = 0;
    nChannel = 0;
    // 1024 is normal speed in the units of 1/1024.
    nSpeed = 1024;
    bLocalSource = 0;
    nFileSize = 0;
    bNeverFocus = 0;
    nPlayID = 0;
    nBeginTime = 0;
    nEndTime = 0;
    nSeekTime = 0;
    bByTime = 0;
    bOpened = 0;
    bLocalRecord = 0;
    bSoundOn = 0;
    bAnalog = 0;
    nMouseMode = -1;
    bWaitAnswer = 0;
    nAlarmStart = 0;
    nAlarmStay = 0;
    pLinked = nullptr;
    bLinkOwner = 0;
    // Frees the colour map; the next KeepFrame allocates a new one.
    pTimeBarColors.reset();
    strTitle.clear();
}

void CPlayWndInfo::CopyFrom(const CPlayWndInfo& other)
{
    // One mutex covers every record, so this single lock guards both this record and other.
    std::lock_guard<std::recursive_mutex> lock(StateMutex());
    if (&other == this)
        return;
    nPlayStatus = other.nPlayStatus;
    nState = other.nState;
    nWndKind = other.nWndKind;
    nStreamType = other.nStreamType;
    bReopen = other.bReopen;
    lDevID = other.lDevID;
    nChannel = other.nChannel;
    nSpeed = other.nSpeed;
    bLocalSource = other.bLocalSource;
    nFileSize = other.nFileSize;
    bNeverFocus = other.bNeverFocus;
    nPlayID = other.nPlayID;
    nBeginTime = other.nBeginTime;
    nEndTime = other.nEndTime;
    bByTime = other.bByTime;
    bOpened = other.bOpened;
    bLocalRecord = other.bLocalRecord;
    bAnalog = other.bAnalog;
    nAlarmStart = other.nAlarmStart;
    nAlarmStay = other.nAlarmStay;
    strTitle = other.strTitle;
}

bool CPlayWndInfo::IsSameStream(const CPlayWndInfo& other) const
{
    std::lock_guard<std::recursive_mutex> lock(StateMutex());
    // Only stream type, device and channel count; play state and times do not.
    return nStreamType == other.nStreamType && lDevID == other.lDevID && nChannel == other.nChannel;
}

bool CPlayWndInfo::IsChannel(int devId, int channel) const
{
    std::lock_guard<std::recursive_mutex> lock(StateMutex());
    return lDevID == devId && nChannel == channel;
}

void CPlayWndInfo::KeepFrame(const uint32_t* colours)
{
    // A null pointer changes nothing and takes no lock.
    if (!colours)
        return;
    std::lock_guard<std::recursive_mutex> lock(StateMutex());
    if (!pTimeBarColors)
        pTimeBarColors.reset(new uint32_t[kSecondsPerDay]);
    // Copies 86400 × 4 = 345600 bytes, so colours must hold a full day of entries.
    std::memcpy(pTimeBarColors.get(), colours, kTimeBarBytes);
}
