#pragma once
// The Playback tab page (tab type 7): on the left the Device and Local tab buttons over the two record
// query panes, on the right the nine-pane playback video window (CPaneron of the playback kind) with its
// playback tool bar, file progress slider and 24-hour time line. The page owns the search results dialog
// and the download list, starts play by time and by file, keeps the time line and the tool bar in step
// with the nine playback window records of the application context, and carries out the tool-bar
// buttons, the pane menu, snapshots and local recordings of a playback window (CPlayBackWidgetActions.cpp).
//
// The logic layer reaches the page through the playback service (PlaybackService): record-query answers,
// play-control answers, playback notifications, pane messages and the tool-bar switch arrive as queued
// signals on the GUI thread. The playback request handle (CPlaybackHandle) reaches it as the
// IPlaybackPage port, which the page registers while it exists.
//
// Threads: GUI thread only; every slot and operation runs there. Ownership: the query panes, the results
// dialog and the video window are Qt children; the download list has no parent and is deleted by the
// destructor. The Device pane issues one record query per checked channel; the page tells it when an
// answer is complete (QueryNextChannel) and asks it which query is current, so a late answer of a
// search the operator has moved past is dropped.
#include <QDate>
#include <QDateTime>
#include <QPoint>
#include <QString>
#include <QUrl>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "DownloadItem.h"
#include "IPlaybackPage.h"
#include "MsgPayloads.h"
#include "PaneronTypes.h"
#include "PlayRecords.h"

class CDownloadDialog;
class CIconButton;
class CPaneron;
class CPlayWndInfo;
class CPlaybackMenuwnd;
class CSeachResultsDialog;
class QAction;
class QGridLayout;
class QMenu;
class QStackedWidget;

class CPlayBackWidget : public QWidget, public IPlaybackPage {
    Q_OBJECT
public:
    static constexpr int kWindows = 9;
    static constexpr int kSecondsPerDay = 86400;

    // What a test replaces; empty members mean the program's own.
    struct Hooks {
        // A modal message box with the (translated) text; returns 1 for OK.
        std::function<int(const QString& text)> message;
        // Runs the pane menu; returns the chosen action or null.
        std::function<QAction*(QMenu* menu)> runMenu;
        // Opens a file with the desktop's handler.
        std::function<bool(const QUrl& url)> openUrl;
        // The sliding notice of a saved snapshot.
        std::function<void(const QString& text)> hint;
    };
    static void SetHooks(Hooks hooks);

    explicit CPlayBackWidget(QWidget* parent = nullptr);
    ~CPlayBackWidget() override;

    // ---- IPlaybackPage (GUI thread) ------------------------------------------------------------------
    void ResetWndBtnStatus(int wnd) override;
    void FlushDownLoadStatus(int playNo, int status, const QString& text) override;

    // ---- The logic layer's answers and notifications ---------------------------------------------------
    void OnPlaybackNotify(const PlaybackEventNotice& notice);
    void OnPlaybackAck(const PlayControlAnswer& answer);
    void OnQueryRecordAck(const RecordQueryAnswer& answer);
    // The decode-password prompt of a playback window: shown on a busy window, cleared on an idle one.
    void ShowWndMessage(int wnd, const QString& text);

    // ---- Operations ----------------------------------------------------------------------------------
    // Keeps the day of the result as the searched day, paints it on the time line (unless the active
    // window plays another channel by time) and hands the result to the results dialog.
    void ShowQueryResult(const VG_Record_Result_Info& result);
    void ClearTimeBar();
    // Plays the records (at most nine, one per channel) by time from their start: one in the active
    // window, several in windows 0..n-1 in step. What a double click on the time line starts.
    void StartTimePlayback(std::vector<Time_Play_Info_t> list, bool several);
    // Not time: the file slider; time: the time-line cursor to the clock time of the time_t value.
    void ShowWndPose(int wnd, unsigned long value, bool isTime);
    // Snapshot (kind 1) or recording (kind 2) path of a window into *path; creates the folder. False for
    // another kind or a remote window whose device is unknown, and for a folder that cannot be made
    // (its system error number in *folderError; 0 otherwise).
    bool MakeFileName(int kind, int wnd, QString& path, int format, int* folderError = nullptr);
    // A download item of the results dialog: handed to the download list, which owns it from then on.
    bool AddDownload(DownloadItem* item);
    // Button states of windows 0..8 on the video window; others are ignored.
    void SetWndBtnState(int wnd, Btn_type_EX button, int state);
    void UpdatePlaybackViewType();

    // ---- What tests and the other parts read --------------------------------------------------------
    CPaneron* Paneron() const { return m_pPaneron; }
    bool DeviceMode() const { return m_bDeviceMode; }
    CIconButton* DeviceButton() const { return m_btnDevice; }
    CIconButton* LocalButton() const { return m_btnLocal; }
    QStackedWidget* Stack() const { return m_stackedWidget; }
    CDownloadDialog* DownloadList() const { return m_download.get(); }
    CPlaybackMenuwnd* DevicePane() const { return m_devicePane; }
    CPlaybackMenuwnd* LocalPane() const { return m_localPane; }
    CSeachResultsDialog* Results() const { return m_results; }
    QWidget* DevicePage() const { return m_devicePage; }
    QWidget* LocalPage() const { return m_localPage; }
    const uint32_t* DayColors() const { return m_dayColors.get(); }
    int QueryDevice() const { return m_nQueryDev; }
    int QueryChannel() const { return m_nQueryChannel; }

signals:
    void sig_wndPose(int wnd, unsigned long value, bool isTime);
    void sig_Messagebox(QString text);
    void sig_ShowDevRecords(VG_Record_Result_Info result);
    void sig_SetSpeedInfo(int wnd, int speed);
    void sig_SetWndBtnStatus(int wnd, Btn_type_EX button, int state);
    void sig_ClearSearchResult();
    void sig_ResetWndBtnStatus(int wnd);
    void sig_ShowwndNo(int count);
    void sig_SetWndMessage(int wnd, QString text);
    void sig_FlushDownLoadStatus(unsigned long playNo, int status, QString text);

public slots:
    void DelDeviceFromDevWidget(long devId, long groupId);
    void slot_OnRefreshWnd(int wnd, bool on);
    void btnDeviceOrbtnLocal_click();
    void slo_btnDownload_click();
    void slot_onActiveWnd(int wnd);
    void slot_SetSpeedInfo(int wnd, int speed);
    void slot_SliderMoved(int wnd, int value);
    void slot_VoiceChange(int wnd, int level);
    void slot_BtnClicked(int wnd, Btn_type_EX button);
    void slot_OnRBtnWnd(int wnd);
    void slot_OnMenuTriggered(QAction* action);
    void slot_RectanglePoint(int wnd, QPoint start, QPoint end);
    void slot_PlaybackRange(int wnd, QPoint start, QPoint end);
    void slot_DbClickWnd(int wnd);
    void slot_StartTimePlayback();
    void slot_SeekTimePlayback(int wnd);
    void slot_SetWndBtnStatus(int wnd, Btn_type_EX button, int state);
    void slot_Messagebox(QString text);
    void slot_ResetWndBtnStatus(int wnd);
    void slot_ShowSearchResult();
    void slot_StartFilePlayback(Series_Play_Info_t request);
    void slot_SetWndMessage(int wnd, QString text);
    // The title of window 0..8 (shown in its hover title bar), sent when the window starts a play; others
    // are ignored.
    void slot_SetWndTitle(int wnd, QString title);
    void slot_SetWndPose(int wnd, unsigned long value, bool isTime);
    // A finished download of the list: a picture (".jpg") is shown with the desktop's program, as Play
    // shows one; a recording plays in the active window.
    void slot_OpenDownFile(QString path);
    void slot_FlushDownLoadStatus(unsigned long playNo, int status, QString text);
    void slot_onSearched(long devId, int channel, QString span, int source);
    // The stored result of query queryNo (empty when none is stored) goes to the time line and the
    // results dialog: the operator picked another channel of a several-channel search.
    void slot_chanelListChange(long devId, int channel, QDateTime begin, QDateTime end, int queryNo);
    void slot_SetToolBtnEnable(bool enable, bool audio);

private:
    static Hooks& PageHooks();
    void BuildForm();
    void SetTabButtons();
    void ConnectSignals();
    CPlayWndInfo* Record(int wnd) const;
    void OnPlaybackProgress(const PlaybackEventNotice& notice);
    int Message(const QString& text);
    // The video window's reset of a pane (texts, toggles, tool bar of the active pane); the time line
    // keeps the searched day.
    void ResetPane(int wnd);
    // A play of the window failed (its device's link was lost) and the window stops: its pane says so,
    // over the stop's reset, until the window plays again. devId: the device the play was of.
    void ShowFailure(int wnd, const QString& text, int devId);
    // The device logged in again: a pane that says it is not online says that it is back and can play
    // again.
    void DeviceBack(int devId);
    // Region zoom on or off for a window (button 5, the menu's region entry).
    void ToggleZoom(int wnd);
    // A new request of the window for one local file; false when the window has no record or the path
    // does not fit the request.
    bool LocalFileRequest(int wnd, const QString& path, Series_Play_Info_t* request) const;
    void PlayLocalPath(int wnd, const QString& path);
    // Plays a new request of local recordings through the playback handle, which judges the user's
    // right to every file of it once; a refused file is told in a message box.
    void PlayLocalRequest(const Series_Play_Info_t& request);
    bool OpenWithDesktop(const QString& path);
    // Opens a picture with the desktop's handler, and says so when the desktop has none.
    void ShowWithDesktop(const QString& path);
    // A picture of a device is fetched into a file of its own in the temporary folder and opened with
    // the desktop's handler once complete.
    void FetchPicture(Series_Play_Info_t* request);
    void PictureFetched(int playNo);

    // What the page asks of the query panes, the results dialog and the download list.
    bool IsStaleQuery(int queryNo) const;
    bool IsFirstQuery(int queryNo) const;
    void EnableDeviceSearch();
    void QueryNextDeviceChannel();
    std::vector<Time_Play_Info_t> TimePlayList(int hour, int minute, int second, bool* several);
    void SetResultsSource(bool local);
    // A row the results dialog put into the download list.
    void QueueDownload(const VG_Record_File_Info& entry);
    void DownloadProgress(int playNo, int value);

    // The form.
    QWidget* m_centralWidget = nullptr;
    QWidget* m_widget = nullptr;   // the left column, 210 wide
    QWidget* m_widget_2 = nullptr; // the video area
    CIconButton* m_btnDevice = nullptr;
    CIconButton* m_btnLocal = nullptr;
    QStackedWidget* m_stackedWidget = nullptr;
    QWidget* m_devicePage = nullptr;
    QWidget* m_localPage = nullptr;
    QGridLayout* m_gridVideo = nullptr;
    CPlaybackMenuwnd* m_devicePane = nullptr;
    CPlaybackMenuwnd* m_localPane = nullptr;
    CSeachResultsDialog* m_results = nullptr;

    CPaneron* m_pPaneron = nullptr;
    std::unique_ptr<CDownloadDialog> m_download; // top level: no parent
    bool m_bDeviceMode = true;
    int m_nQueryDev = 0;
    int m_nQueryChannel = 0;
    QDate m_queryDay; // the day the last answered query searched
    std::unique_ptr<uint32_t[]> m_dayColors;
    std::map<int, QString> m_pictures; // play number -> file of a picture being fetched
    struct PaneFailure {
        QString text;
        int devId = 0;
    };
    std::map<int, PaneFailure> m_failures; // window -> the failure its stopped pane shows
    QString m_strTextColor;
    QString m_strDimColor;
    LogicPort<IPlaybackPage>::Registration m_port;
};
