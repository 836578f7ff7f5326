#pragma once
// The download list of the playback page: a queue of record files fetched from devices one at a time
// (tab "Exporting", with progress, pause, resume and delete) and the finished downloads (tab
// "Exported", which open in the desktop's player or in the active playback window).
//
// The page creates it once without a parent and forwards to it: AddDownload (items of the search
// results dialog), SetDownLoadPose (progress of notification 9) and FlushDownLoadStatus (failures and
// refused starts); it connects sig_OpenDownFile. Closing the window only hides it; the queue runs on.
//
// The queue: a 1000 ms timer pumps. A row waits while its device is offline or while a playback window
// plays its channel remotely (the row says so, and only as long as a window plays it: the mark follows
// the windows at every tick and when the page tells of a stopped window); while no download runs the
// first other waiting row, top to bottom, starts. A download is written to a hidden name of its own
// (DownloadRules::PrepareTarget: two downloads of one final name never share one) and moved onto its
// final name only once complete, so no partial file ever carries the final name. A complete download is
// written as its file type on the finishing thread (DownloadFinisher): its row says "Converting" meanwhile
// (it can be neither paused nor deleted then) and the queue goes on with the next row; the row then moves to
// "Exported", or fails when the file cannot be written. A folder that cannot be written, a failure of the
// logic layer (a full disk, a lost device) or a refused start fails the row once: its status shows the error
// icon and the reason, its pause button is pressed, and the queue goes on with the next row; Start (or
// releasing the row's pause button) queues it again. Pause stops a download; resume fetches the file again
// from its beginning under a new download number.
//
// Threads: GUI thread, except SetDownLoadPose, which the page calls on the message-pump thread and which
// only emits sig_downLoadPose (queued to the dialog's own slot). AddDownload, the pump, the progress slot,
// FlushDownLoadStatus and the finishing results take the lock; it is recursive so that a downloader which
// reports back at once (from inside a start or stop) cannot deadlock the queue. The finishing thread
// touches no field of the dialog: it gets the paths by value and its results come back queued. The
// application's aboutToQuit or the destructor, whichever comes first, stops and joins it without waiting
// for a conversion to end (DownloadFinisher).
//
// Ownership: the dialog owns every item it was given from AddDownload on (until deleted or the dialog
// ends). Downloaded files are never removed.
#include <QString>
#include <functional>
#include <map>
#include <memory>
#include <mutex>

#include "CTitleDialog.h"
#include "DownloadFinisher.h"
#include "DownloadItem.h"

class CCheckBoxHeaderView;
class CPortTable;
class QProgressBar;
class QPushButton;
class QTabWidget;
class QTimer;
struct Series_Play_Info_t;

class CDownloadDialog : public CTitleDialog {
    Q_OBJECT
public:
    // How the queue starts and stops downloads: by default the program's CPlaybackHandle
    // (DownloadByFile, StopDownloadByFile); tests give their own. finish writes a complete download as
    // its type and moves it onto its name, on the finishing thread (empty: DownloadRules::FinishTarget).
    struct Downloader {
        std::function<bool(Series_Play_Info_t*, const QString&)> start;
        std::function<bool(int)> stop;
        DownloadFinisher::Work finish;
    };
    // Columns of both tables.
    enum Column { kColName = 0, kColStart, kColEnd, kColSize, kColStatus, kColOperation, kColumns };
    static constexpr int kPumpMs = 1000;
    static constexpr int kItemIdRole = Qt::UserRole + 1;

    explicit CDownloadDialog(QWidget* parent = nullptr);
    ~CDownloadDialog() override;

    void SetDownloader(Downloader downloader);

    // ---- Called by the page ---------------------------------------------------------------------------
    // Takes the item; it gets a row when its device exists and it has an entry (true). An item of the
    // same file as an Exporting row is folded into that row and freed (false); the row, when paused or
    // failed, waits again.
    bool AddDownload(DownloadItem* item);
    // Any thread: hands a progress value (0..9999 per mille, 10000 complete) to the GUI thread.
    void SetDownLoadPose(unsigned long number, int value);
    // GUI thread: status 4 (failed) of a download, or 0 (its start was refused) for the running one,
    // fails its row with text as the reason; other codes change nothing.
    void FlushDownLoadStatus(unsigned long number, int code, const QString& text);

    // GUI thread: a playback window stopped (the page tells it): the rows of channels no longer played
    // say so at once; the next download starts at the timer's next tick, as ever.
    void ShowPlayingMarks();

    // ---- For tests and the timer -----------------------------------------------------------------------
    // One pass of the queue (the timer's): the rows' "playing" marks follow the playback windows, and
    // while nothing runs the first row that may start starts.
    void PumpQueue();
    // The timer that pumps every kPumpMs. Tests that pump by hand stop it, so that no tick while they
    // wait starts a download they did not ask for.
    QTimer* PumpTimer() const { return m_timer; }
    bool IsBusy() const { return m_busy; }
    int CurrentRow() const { return m_currentRow; }
    CPortTable* ExportingTable() const { return m_tableExporting; }
    CPortTable* ExportedTable() const { return m_tableExported; }
    QTabWidget* Tabs() const { return m_tabs; }
    // The item of an Exporting row (-1 the current row), or null; owned by the dialog.
    const DownloadItem* ItemOfRow(int row) const;
    // A row's reason of failure (empty when it did not fail).
    QString FailureOfRow(int row) const;
    QProgressBar* ProgressBarOfRow(int row) const;
    // Whether the row shows its progress bar (not a status: failed, or waiting for a played channel).
    bool BarShown(int row) const;
    QPushButton* RowButton(CPortTable* table, int row, const char* name) const;

signals:
    void sig_downLoadPose(unsigned long lPlayID, int nPose);
    void sig_OpenDownFile(const QString& path);
    void sig_playing(int row, bool playing);

public slots:
    void slot_DownLoadPose(unsigned long lPlayID, int nPose);
    void slot_playing(int row, bool playing);
    void slot_setHeardCheck(int row, int column);
    void btnPause_click();
    void btnPause1_click();
    void btnStart1_click();
    void btnDelete_click();
    void btnDelete1_click();
    void btnOpen_click();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    CPortTable* MakeTable(QWidget* parent, const char* name, CCheckBoxHeaderView** header);
    // Every column as wide as its texts on one line (the name at most a fifth of the table), the status
    // the rest; when that leaves the status too narrow, the times take two lines. Called on a resize
    // and whenever the rows' texts change.
    void FitColumns(CPortTable* table);
    int RegisterItem(DownloadItem* item);
    DownloadItem* FindItem(int id) const;
    void RemoveItem(int id);
    void RemoveAllItems();
    int IdOfRow(const CPortTable* table, int row) const;
    void AddRow(int id, const DownloadItem& item);
    // The Exported row of a finished Exporting row; every cell's tool tip names the file it was saved as.
    void AddExportedRow(int exportingRow, const QString& savedPath);
    // A pass of the queue: the marks, and with mayStart a start when nothing runs.
    void Pump(bool mayStart);
    // Starts the item of row; false (the row failed) when its file cannot be prepared or the request
    // cannot be posted.
    bool StartItem(int row, DownloadItem* item);
    // The running download is complete: it is stopped in the logic layer, its row says it converts and
    // its file goes to the finishing thread; the queue is free for the next row.
    void BeginFinish(int row, DownloadItem* item);
    // The finishing thread's result (GUI thread): the row moves to Exported, or fails with the reason.
    // False when the file is not kept or its row is gone.
    bool Finished(const DownloadFinisher::Result& result);
    // Marks the row failed with its icon and reason; frees the queue when it was the running row.
    void FailRow(int row, DownloadItem* item, const QString& reason);
    void ClearStatusItem(int row);
    void ShowBar(int row, bool shown);
    void SetPaused(bool pause, int row);
    void DeleteRow(int row, bool exporting);
    int RowOfButton(CPortTable* table, QObject* button) const;
    int RowOfNumber(int number) const;
    int RowOfId(int id) const;
    CPortTable* CurrentTable() const;

    Downloader m_downloader;
    std::map<int, std::unique_ptr<DownloadItem>> m_items;
    mutable std::recursive_mutex m_lock;
    bool m_busy = false;
    int m_currentRow = -1;
    QTimer* m_timer = nullptr;
    QTabWidget* m_tabs = nullptr;
    CPortTable* m_tableExporting = nullptr;
    CPortTable* m_tableExported = nullptr;
    CCheckBoxHeaderView* m_headerExporting = nullptr;
    CCheckBoxHeaderView* m_headerExported = nullptr;
    QPushButton* m_btnPause1 = nullptr;
    QPushButton* m_btnStart1 = nullptr;
    QPushButton* m_btnDelete1 = nullptr;
    QPushButton* m_btnDelete2 = nullptr;
    std::unique_ptr<DownloadFinisher> m_finisher;
    static int s_nextId;
};
