#pragma once
// The requests of remote playback and download that travel between the playback page, the playback
// request handle, the playback module and the playback session, by value (Qt signal parameters, the
// store's tables). Times are 32-bit counts of seconds since 1970 (UTC).
#include <QMetaType>
#include <cstdint>
#include <vector>

#include "QuenSDK.h" // VG_Record_File_Info

class QWidget;

// The answer to a record query: every entry found so far (total) and how many the last answer added.
// It owns its entries, so copies (Qt signal parameters, the store's lookups) are independent.
struct VG_Record_Result_Info {
    int nTotal = 0;
    int nAdded = 0;
    std::vector<VG_Record_File_Info> files; // nTotal entries
    int nReserved[2] = {0, 0};
};

// A play-by-file or download-by-file request: a list of files played one after another in one window.
struct Series_Play_Info_t {
    int nReserved;   // the page's own; the playback layer neither sets nor reads it
    int nPlayNo = 0; // set by the request handle when it starts the request
    int nDevId = 0;
    int nChannel = 0;
    int nWnd = -1;                    // playback window 0..8
    int nWnd2 = -1;                   // not used by the playback layer
    QWidget* pRenderWidget = nullptr; // the pane that shows the pictures (first argument of AddWindow)
    void* pRenderWindow = nullptr;    // the pane's native window (argument of StartPlay)
    int nFileIndex = 0;               // the file of the list being played
    int nDecodeType = 0;              // decoder type of a local file, once opened
    std::vector<VG_Record_File_Info> files;
    uint8_t byOpenAfterDownload = 0; // a finished download of this request is opened for the user
    uint8_t byFlag = 0;              // handed on by the playback module, not used
    // A download into a file the page made (nSaveIno != 0): its device and inode. The stream is written
    // into that very file, lent to the plug-in by its descriptor while the save name holds it; without
    // them the plug-in makes the file new at the save name.
    uint64_t nSaveDev = 0;
    uint64_t nSaveIno = 0;
};

// A play-by-time or download-by-time request.
struct Time_Play_Info_t {
    int nPlayNo = 0;
    int nReserved;           // not used by the playback layer
    uint32_t tSpanBegin = 0; // start of the period on the time line; progress is measured from it
    uint32_t tPlayFrom;      // where playback starts; a seek changes it and restarts playback
    uint32_t tEnd = 0;
    int nReserved6 = 0; // not used by the playback layer
    int nDevId;
    int nChannel;
    int nWnd = -1;  // playback window 0..8
    int nWnd2 = -1; // not used by the playback layer
    QWidget* pRenderWidget = nullptr;
    void* pRenderWindow = nullptr;
};

Q_DECLARE_METATYPE(VG_Record_Result_Info)
