#pragma once
// The split video window the program's pages embed: 1 to N numbered panes laid out in pages of a split
// layout (LibrarySettings' normal or custom table), a tool bar along the bottom (live and tour kinds:
// the live tool bar; playback: the playback tool bar; alarm: none), a floating title bar over the pane
// under the mouse, an active pane, full screen, the remote-mouse mode, and dragging one pane onto
// another. It holds no video logic: every pane action leaves as a signal carrying the pane number and
// the program answers through the setters, which ignore pane numbers outside 0..pane count - 1.
//
// Pages: page p shows panes p * per page .. (p + 1) * per page - 1, pane at position k in cell k of the
// layout; the number of pages is pane count / per page (an incomplete last page is never shown).
// Panes off the current page are hidden and keep their state.
//
// The program hands GetHWND(pane) (the pane's QMyLabel, a VideoSink) to its renderer.
//
// Threads: GUI thread only; the signals are emitted there.
#include "PaneronExport.h"
#include "PaneronTypes.h"
#include "SplitLayout.h"

#include <QList>
#include <QMap>
#include <QPoint>
#include <QTreeWidgetItem>
#include <QWidget>

class CVideoTitleWidget;
class CVideoWidget;

class PANERON_EXPORT CPaneron : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMonitorBarHeight = 50;

    explicit CPaneron(QWidget* parent = nullptr, _WND_TYPE type = WND_TYPE_LIVE, int paneCount = 64);
    ~CPaneron() override;

    // The language file of the library's texts; only the first call takes effect.
    static void SetLanguageFile(const QString& path);

    // Split layout and pages. Every change of the split (SetShowWndNo, the slot_changePageNo slots, the
    // tool bar and its chooser) marks its button on the tool bar (none for a custom layout); a count
    // the window cannot show changes neither.
    void SetShowWndNo(int count);
    void OnNextPage();
    void OnPreviePage();
    void GetShowMode(__WND_SHOW_MODE& mode) const { mode = m_showMode; }
    void ChangeFull(bool full);
    bool IsFull() const { return m_full != 0; }

    // Active pane.
    void SetActiveWnd(int pane);
    int activeWndNo() const { return m_active; }
    int GetCurrentWnd() const { return m_active; }

    // Pane access.
    void* GetHWND(int pane) const;
    void GetWindowRect(int pane, int& width, int& height) const;
    void EnableRefresh(int pane, bool on);
    bool UpdateEnable(int pane) const;
    void ResetWnd(int pane);
    // Drops the pane's last picture (its stream stopped): the pane shows its message, or the idle
    // background, until the next picture arrives. Title, message and buttons stay.
    void ClearPicture(int pane);

    // Texts of a pane.
    void SetTitle(int pane, const QString& text);
    void SetMessage(int pane, const QString& text);
    void SetSpeedInfo(int pane, int speed);
    QString GetSpeedInfo() const;
    void setAlarm(int pane, const QString& text);
    void setTour(int pane, int count);
    void clearText();

    // Toggle states (1 local record, 4 audio, 5 zoom).
    void SetBtnCheck(int pane, Btn_type_EX button, bool checked);
    void setBtnCheck(int pane, Btn_type_EX button);
    bool btncheck(int pane, Btn_type_EX button) const;
    void SetWndBtnState(int pane, Btn_type_EX button, int state);

    // Mouse functions: 0 or -1 none, 1 mouse PTZ, 2 rectangle selection; only a pane in mode 0 can be
    // dragged onto another.
    void SetFunctionParam(int pane, int mode);
    void setMousMsg(int pane, bool on);
    bool mousMsg(int pane) const;
    void setScaseType(WndScase mode, int pane);
    WndScase getScaseType(int pane) const;
    void ExchangeDisplay(int paneA, int paneB);

    // The floating title bar and its owner pane (-1 none).
    void showTitle(int pane);
    void hideTitle(int pane);
    void hideTit();
    void setTitleShow(bool show);
    void setText(const QString& text, int pane);
    void setChecked(Btn_type_EX button, bool checked, int pane);
    void setTitleMousMsg(bool on, int pane);
    void slot_wndBtnClick(Btn_type_EX button);
    int TitleOwner() const { return m_titleOwner; }
    CVideoTitleWidget* TitleBar() const { return m_title; }

    // Playback kind, forwarded to the playback tool bar.
    void SetToolBtnEnable(bool enable, bool audio);
    void SetProgressValue(int pane, int value);
    void SetVoiceValue(int pane, int value);
    void ChangePlaybackViewType(PlaybackViewType type);
    void GetSelectedTime(short& h1, short& m1, short& s1, short& h2, short& m2, short& s2);
    void SetTimerSliderPose(short& h, short& m, short& s);
    void SetTimerPeriod(unsigned* colours);

    // Live and tour kinds: a widget of the program in the tool bar.
    void addWidget(QWidget* w);
    void insertWidget(int index, QWidget* w);

    // State the tests and the program read.
    _WND_TYPE Kind() const { return m_kind; }
    int PaneCount() const { return m_paneCount; }
    int PanesPerPage() const { return m_perPage; }
    int CurrentPage() const { return m_page; }
    int GetTotalPages() const;
    int LayoutTable() const { return m_table; }
    int LayoutIndex() const { return m_index; }
    int RemoteMousePane() const { return m_remotePane; }
    QWidget* DisplayArea() const { return m_display; }
    QWidget* ToolBar() const;
    CVideoWidget* GetVideoWidget(int pane) const;

    // The rectangle of a page position in an area of the given size: the cell scaled by area / grid
    // (truncated), shrunk by one pixel on every side; empty for a position without a cell.
    static QRect CalcPageRect(const SplitLayout& layout, int position, const QSize& area);
    // The position of the current page whose pane contains the global point, -1 for none (and always
    // in show modes 1 and 2).
    int PositionAt(const QPoint& globalPos) const;

public slots:
    // The normal layout with count panes per page (32 means 36); ignored when count exceeds the pane
    // count or no normal layout has that many panes.
    void slot_changePageNo(int count);
    // Layout no of the normal (type 0) or custom table; a custom layout with no panes or more panes
    // than the window has is refused, as is an index outside 0..9.
    void slot_changePageNo(int type, int no);
    void slot_setActiveWnd(int pane);
    void slot_OnRightMouseClick(int pane);
    void slot_OnWndBtnClicked(int pane, Btn_type_EX button);
    void slot_OnWndBtnClicked(Btn_type_EX button);
    void slot_dbWndClick(int pane, int param);
    void slot_SliderMoved(int value);
    void slot_VoiceChanged(int value);
    void slot_TimerSliderMoved();
    void slot_TimerSliderDbClick();
    void slot_MouseBtnRelease();
    void slot_wndfullScreen();

signals:
    void sig_wndNumberChanged(int nNum);
    void sig_activeWnd(int nWndIndex);
    void sig_OnRightMouseClick(int nWndIndex);
    void sig_OnWndBtnClick(int nWndIndex, Btn_type_EX btnType);
    void sig_OnDbWndClick(int nWndIndex);
    void sig_SliderMoved(int nWndIndex, int nValue);
    void sig_SendPtzCommand(int nWndIndex, int nCommand, int nType);
    void sig_RectanglePoint(int nWndIndex, QPoint start, QPoint cur);
    void sig_SelectRegion(int nWndIndex, QPoint start, QPoint end);
    void sig_DbClickWnd(int nWndIndex);
    void sig_VoiceChanged(int nWndIndex, int nValue);
    void sig_DragEvent(QTreeWidgetItem* item, int nWndIndex);
    void sig_TimerSliderdbClicked(int nWndIndex);
    void sig_TimerSliderReleased(int nWndIndex);
    void sig_ChangeViewType(int nViewType);
    void sig_ChangeWnd(int nSrcWnd, int nDisWnd);
    void sig_btnDownload_click();
    void sig_sendMouseMsg(int nMouseType, int nDownUp, QPoint pt);
    void sig_Activechangebefor(int nWndIndex);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    const SplitLayout& CurrentLayout() const;
    // Hides the panes of the current page but keep (a pane number; -1 none).
    void HidePage(int keep = -1);
    // Shows pane over the whole display area alone (show mode 2).
    void Enlarge(CVideoWidget* pane);
    void ShowPageGrid();
    void updatePages();
    void ChoosePerPage(int count, int table, int index);
    bool PaneOnCurrentPage(int pane) const;
    void LeaveFullScreen();

    int m_table = 0;
    int m_index = 0;
    CVideoTitleWidget* m_title = nullptr;
    int m_titleOwner = -1;
    int m_full = 0;
    int m_paneCount;
    int m_perPage = 0;
    QList<CVideoWidget*> m_panes;
    __WND_SHOW_MODE m_showMode = WND_SHOW_GRID;
    int m_active = -1;
    _WND_TYPE m_kind;
    QWidget* m_monitorBar = nullptr;
    QWidget* m_playbackBar = nullptr;
    QWidget* m_display = nullptr;
    QMap<int, int> m_dragAllowed;
    bool m_dragging = false;
    int m_dragSource = -1;
    int m_page = 0;
    int m_remotePane = -1;
    Qt::WindowFlags m_savedFlags; // the flags before full screen, restored on leaving it
};
