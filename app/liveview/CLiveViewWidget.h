#pragma once
// The live-view page: on the left three stacked tabs (the device and organisation tree, the tree of
// saved views and the PTZ panel), filling the rest a split video window (CPaneron) of 75 live panes.
// The page registry builds up to four pages, numbered 0..3; each works on its own 75 window-state
// records of the application context and names its windows page x 1000 + pane across the program.
// Slots that receive a window code ignore codes of another page; slots fed by the page's own video
// window get the bare pane index.
//
// The page adds to the video window's tool bar the e-map button, on page 0 the tour-plan combo and
// button, and the picture-ratio combo. It keeps the tool bar, the sound and the PTZ panel in step
// with the active pane, shows titles and messages, and runs the 1-second reconnect timer that reopens
// windows marked reopen-wanted once their device is logged in again. The pane menu, the pane buttons
// and what they start (snapshot, local recording, sound, mouse PTZ, region enlarge, exchange of panes,
// remote mouse, full screen, close, picture adjustment, save view) are in CLiveViewWidgetActions.cpp.
//
// Device work leaves through CRealPlayHandle or as messages posted (PostLogicMsg); the live
// service's signals (LiveService) reach the page, queued from the message pump. GUI thread only. The page
// owns its picture adjustment dialog; the trees, the PTZ panel and the video window are its Qt children.
#include <QPoint>
#include <QString>
#include <QTimer>
#include <QWidget>
#include <functional>

#include "PaneronTypes.h"

class CImageAdjustDialog;
class COrganizationswnd;
class CPaneron;
class CPlayWndInfo;
class CPTZwnd;
class CViewTreeWidget;
class QAction;
class QComboBox;
class QFrame;
class QGridLayout;
class QMenu;
class QPushButton;
class QTreeWidgetItem;

class CLiveViewWidget : public QWidget {
    Q_OBJECT
public:
    // What a test replaces: the modal question or message box and the modal run of the pane menu.
    // Empty members mean the program's (a CInformation box; QMenu::exec at the cursor).
    struct Hooks {
        // Shows text (translated); question adds Cancel. Returns 1 for OK.
        std::function<int(const QString& text, bool question)> message;
        // Runs the pane menu; returns the chosen action or null.
        std::function<QAction*(QMenu* menu)> runMenu;
    };
    static void SetHooks(Hooks hooks);

    CLiveViewWidget(int page, QWidget* parent = nullptr);
    ~CLiveViewWidget() override;

    // Page 0: checks the tour button, selects the plan of the id when listed and starts it (the main
    // window's preview restore). Other pages: nothing.
    void StartTourPlan(int planId);

    // ---- Page operations (also the pane actions) ---------------------------------------------------
    void RefreshToolBar(CPlayWndInfo* record);
    void SetSoundButton(int pane, int state);
    void SetRecordButton(int pane, int state);
    void ToggleRecord(CPlayWndInfo* record);
    void CloseWindow(CPlayWndInfo* record);
    void ToggleSound(CPlayWndInfo* record);
    void CapturePicture(CPlayWndInfo* record);
    // The snapshot path of a live pane with a device record; empty otherwise. Creates the snapshot
    // folder. pictureType receives the context's picture format.
    QString MakeCapturePath(int pane, int* pictureType);
    void SaveCurrentView();

    // ---- What the other parts and the tests read -------------------------------------------------
    int PageNumber() const { return m_nPage; }
    CPaneron* Paneron() const { return m_pPaneron; }
    CPTZwnd* PtzPanel() const { return m_pPTZwnd; }
    CViewTreeWidget* ViewTree() const { return m_pViewTree; }
    COrganizationswnd* DeviceTree() const { return m_pOrganizations; }
    CImageAdjustDialog* ImageAdjustDialog() const { return m_pImageAdjust; }
    QPushButton* EmapButton() const { return m_btnEmap; }
    QPushButton* TourButton() const { return m_btnTourPlan; }
    QComboBox* TourCombo() const { return m_cmbTourPlan; }
    QComboBox* ScaleCombo() const { return m_cmbScale; }
    QPushButton* OrganizationsButton() const { return m_btnOrganizations; }
    QPushButton* ViewButton() const { return m_btnView; }
    QPushButton* PtzButton() const { return m_btnPTZ; }
    QFrame* OrganizationsFrame() const { return m_frameOrganizations; }
    QFrame* ViewFrame() const { return m_frameView; }
    QFrame* PtzFrame() const { return m_framePTZ; }
    bool ReconnectTimerActive() const { return m_reconnectTimer.isActive(); }
    // The shared reconnect counter of a pane (0..74).
    static int ReconnectCounter(int pane);
    static void ResetReconnectCounters();

signals:
    void sig_RefreshInterface(int nWndIndex);

public slots:
    void setPageNum(int num);
    void btnView_click();
    void btnPTZ_click();
    void btnMoreFunctions_click();
    void slot_startReconnectTimer();
    void slo_setActiceWnd(int nWndNo);
    void slo_SetFunctionParam(int nWndNo, int nMode);
    void slo_RefreshInterface(int nWndIndex);
    void slot_resetWnd(int nWndNo);
    void slot_SetMessage(int nWndNo, int nWndType, QString strMessage);
    // The main window's pane messages (window code, window type, text): the open results, a stream the
    // device ended, "Connecting device now" of a restored window, the decode password. Codes of
    // another page are ignored; type 0 reaches slot_SetMessage.
    void slot_SetWndMessage(int nWndNo, int nWndType, QString strMessage);
    void slot_TimerOut();
    void slot_OnRBtnWnd(int nWndNo);
    void slot_OnMenuTriggered(QAction* action);
    void slot_RealRange(int nWndIndex, QPoint start, QPoint end);
    void slot_OnRefreshWnd(int nWnd, bool bEnable);
    void slot_OnWndBtnClick(int nWnd, Btn_type_EX btntype);
    void slot_SetWindTitle(int nWndNo, int nWndType, QString strMessage);
    // The live module's word on a pane's record or sound button (a recording that a full disk ended):
    // the pane of this page shows it, whichever pane is active.
    void slot_SetWndBtnState(int code, Btn_type_EX button, int state);
    void slot_OnPTZSend(int nWndIndex, int nCommand, int nType);
    void slot_RectanglePoint(int nWndIndex, QPoint start, QPoint end);
    void slot_ExchangeDisplay(int nSrcWndIndex, int nDstWndIndex);
    void slot_MouseMsg(int nMousType, int nDownUp, QPoint pt);
    void onWndNumberChanged(int num);
    void slot_DbClickWnd(int nWndIndex);
    void slot_closeAllWnd();
    void slot_updateCmbTourPlan();
    void slot_btnTourPlanClick();
    void slot_ChangeShowWnd(int num);
    void slot_MousePtz();
    void slot_setVoice(int level);
    void slot_onActiveWnd(int nNum);
    void slot_setDecVoice(int nWndIndex, int nVoice);
    void slot_setPageNum(int num);
    void slot_cmbScaleChanged(int index);
    void slot_btnEmapClick();

private:
    static Hooks& PageHooks();
    void BuildForm();
    void BuildToolBarWidgets();
    void ConnectSignals();
    void SetTabStyle(QPushButton* button, bool checked);
    void RefreshShowMode();
    CPlayWndInfo* Record(int pane) const;
    // Mouse PTZ on or off on a pane (panel button and menu entry 2).
    void ToggleMousePtz(int pane);
    // Region enlarge on or off on a live pane (pane button 5 and menu entry 3).
    void ToggleRegionEnlarge(CPlayWndInfo* record);
    // Ends region enlarge of a pane: the whole picture, the pane's mouse function and mode 0.
    void EndRegionEnlarge(int pane);
    void ShowImageAdjust(int pane);
    int Message(const QString& text, bool question);
    void PostRectangle(int id, int pane, QPoint first, QPoint second);

    // The designer form's widgets.
    QWidget* m_centralWidget = nullptr;
    QWidget* m_widget = nullptr;   // the left column, 210 wide
    QWidget* m_widget_2 = nullptr; // holds the video window
    QPushButton* m_btnOrganizations = nullptr;
    QPushButton* m_btnView = nullptr;
    QPushButton* m_btnPTZ = nullptr;
    QFrame* m_frameOrganizations = nullptr;
    QFrame* m_frameView = nullptr;
    QFrame* m_framePTZ = nullptr;

    CPaneron* m_pPaneron = nullptr;
    CPTZwnd* m_pPTZwnd = nullptr;
    COrganizationswnd* m_pOrganizations = nullptr;
    QGridLayout* m_gridVideo = nullptr;
    QGridLayout* m_gridView = nullptr;
    QGridLayout* m_gridPTZ = nullptr;
    QGridLayout* m_gridOrganizations = nullptr;
    CViewTreeWidget* m_pViewTree = nullptr;
    bool m_bPTZOpen = false;
    bool m_bViewOpen = false;
    bool m_bMoreFunctions = false;
    QPushButton* m_btnEmap = nullptr;
    QComboBox* m_cmbTourPlan = nullptr;
    QPushButton* m_btnTourPlan = nullptr;
    QComboBox* m_cmbScale = nullptr;
    QString m_strCheckedColor;
    QString m_strUncheckedColor;
    CImageAdjustDialog* m_pImageAdjust = nullptr;
    QTimer m_reconnectTimer;
    const int m_nPage;
    int m_menuPane = -1; // the pane whose menu runs
    // This page's split count. The context keeps one count for all pages (the last page that changed
    // its split), so a page saves and checks its own windows against this one.
    int m_nSplit = 4;
};
