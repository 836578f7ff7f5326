#pragma once
// One record file queued for download by file. The search results dialog makes it (one entry each) and
// hands it to the playback page, which passes it on to the download list (CDownloadDialog::AddDownload);
// from then on the list owns it.
#include <QString>
#include <vector>

#include "QuenSDK.h"

enum DownloadState {
    DOWNLOAD_WAITING = 0,
    DOWNLOAD_RUNNING = 1,
    DOWNLOAD_PAUSED = 2,
    DOWNLOAD_COMPLETED = 3,
    DOWNLOAD_FAILED = 4,
    // Complete: written as its file type off the GUI thread, then completed or failed.
    DOWNLOAD_CONVERTING = 5,
};

struct DownloadItem {
    int nDevId = 0;                         // device (key of the data manager)
    int nChannel = 0;                       // 0-based
    std::vector<VG_Record_File_Info> files; // the file to fetch (exactly one entry)
    int nDownloadNo = 0;                    // play number of the last start; 0 before the first
    DownloadState state = DOWNLOAD_WAITING;
    QString strSavedPath;   // full path of the local file of the last start; empty before
    QString strPartialPath; // the last start's own hidden name (DownloadRules::PrepareTarget); empty before
};
