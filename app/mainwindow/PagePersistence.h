#pragma once
// The workspace files of the data folder: LastPage.xml (the tabs of the main window and the secondary
// tab windows) and preview.xml (what live-view page 0 showed), their readers and writers, and the
// rules that turn a read file into what is reopened. Writes go through a temporary file and a
// rename, so a failed write leaves the old file whole. Readers skip what they cannot use and keep
// the rest: a page of a window number out of -1..16 or without its numbers, a tab of an unknown
// type, a live window out of 0..74 or without its numbers.
//
// Stateless; any thread (the main window calls it on the GUI thread).
#include <QByteArray>
#include <QString>
#include <functional>
#include <vector>

namespace PagePersistence {

constexpr int kMainWindow = -1;
constexpr int kSecondaryWindows = 17;
constexpr int kLiveWindows = 75;
constexpr int kHomeTab = 0;
constexpr int kDeviceCfgTab = 10;

// One window's tabs: No -1 for the main window, 0..16 for a secondary window.
struct SavedPage {
    int no = kMainWindow;
    int current = 0;
    int x = 0;
    int y = 0;
    std::vector<int> tabTypes;
    bool operator==(const SavedPage& o) const
    {
        return no == o.no && current == o.current && x == o.x && y == o.y && tabTypes == o.tabTypes;
    }
};

// One live window of page 0.
struct SavedWindow {
    int wndNo = 0;
    int streamType = 1; // 1 main, 2 sub
    int devId = 0;
    int channel = 0;
    int playStatus = 0; // 1 playing
    int neverFocus = 0;
    bool operator==(const SavedWindow& o) const
    {
        return wndNo == o.wndNo && streamType == o.streamType && devId == o.devId && channel == o.channel &&
               playStatus == o.playStatus && neverFocus == o.neverFocus;
    }
};

struct SavedPreview {
    int screenNumber = 0; // layout kind * 10 + layout index; negative: keep the layout
    bool tour = false;
    QString planId; // decimal id of the running tour plan; empty when none
    std::vector<SavedWindow> windows;
};

// True for the tab types a file may name: 0 (home) and the page types.
bool IsKnownTabType(int type);

// Writers: true when the file was replaced.
bool WriteLastPage(const QString& path, const std::vector<SavedPage>& pages);
bool WritePreview(const QString& path, const SavedPreview& preview);

// Readers: 0 with the usable content, or a negative store code (no file, damaged, no root) with
// nothing in *out.
int ReadLastPage(const QString& path, std::vector<SavedPage>* out);
int ReadPreview(const QString& path, SavedPreview* out);
int ParseLastPage(const QByteArray& text, std::vector<SavedPage>* out);
int ParsePreview(const QByteArray& text, SavedPreview* out);

// Opens a saved page's tabs with open(type), which answers whether the tab was opened, and returns
// the index that keeps the saved current tab current when tabs before it were refused.
int ReplayTabs(const SavedPage& page, const std::function<bool(int type)>& open);

// The windows to reconnect: at most paneCount of the saved ones in file order, playing (status 1)
// and allowed by hasRight(devId, channel). A window without the right is skipped and the walk goes
// on with the next.
std::vector<SavedWindow> WindowsToRestore(const SavedPreview& preview, int paneCount,
                                          const std::function<bool(int devId, int channel)>& hasRight);

// The tour plan to start: its id, or -1 when none is wanted.
int WantedTourPlan(const SavedPreview& preview);

} // namespace PagePersistence
