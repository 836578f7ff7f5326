#pragma once
// The main window's own title bar (the window has no system frame): it paints the strip across the
// window's top edge behind the tab bar, marks the button under the cursor with its "pass" picture,
// shows a button's tool tip when the cursor still rests on it a second later, drags the window
// while the left button holds the bar, and acts on presses: maximise/restore and minimise of the
// window, the tab-list and user menus, the system-load popup, the alarm-sound switch. What belongs
// to the frame is asked for through signals.
//
// The frame must:
//  - create it as a child of the main window (it sits at the window's top-left, follows the window's
//    width, lies above the pages and under the tab bar) and call SetTabWidget with the main tab widget (the
//    bar reads the tab bar's size, the tab count and titles, and keeps the tab bar W(title) from the left
//    edge with a transparent corner widget);
//  - call SetShownTabCount whenever the shown tab count changes (CPageTabs::sig_ShownTabCount);
//  - optionally hand over the clock label (SetClockLabel) and the system-load popup (SetLoadPopup);
//  - connect sig_CloseClicked to the exit with confirmation (on_closeBtn_clicked(true, true)),
//    sig_AddHomeTab to AddHomeTab, sig_TabListChosen to selecting that tab from the list
//    (CPageTabs::SelectListedTab), sig_SystemConfig to running the system configuration dialog
//    (800 x 600, modal; the bar sends it only for a user with the System Config right and tells
//    any other user that it may not), sig_LockScreen to the lock screen, and sig_SwitchUser to the restart:
//    quit the backup process (CClient::QuitProcess), hide the window, QCoreApplication::quit and start the
//    program again without arguments.
//
// State: the hover mark, the press point and the title-pressed flag are the bar's; the maximised
// flag (bMainMaximized), the alarm-sound switch (bAlarmVoice), the unhandled-alarm count
// (nEventCount[1]) and the open-tab count (nTabCount) are the application context's. GUI thread only.
#include <QList>
#include <QPointer>
#include <QRect>
#include <QWidget>

#include "TitleBarLayout.h"

class CAction;
class CHintDialog;
class CPUandRAM;
class QMenu;
class QTabWidget;

class CTitleBar : public QWidget {
    Q_OBJECT
public:
    static constexpr int kTipDelayMs = 1000;
    static constexpr int kMaxOpenTabs = 18; // the new-tab button adds nothing from this count on

    explicit CTitleBar(QWidget* parent);
    ~CTitleBar() override;

    void SetTabWidget(QTabWidget* tabs);
    void SetShownTabCount(int shown);
    void SetClockLabel(QWidget* clock);
    // Connects the popup's sig_red, sig_normal and sig_full to the bar.
    void SetLoadPopup(CPUandRAM* popup);
    // Pixels at the top of the current page that the popup leaves in view (the title bars, with their
    // buttons, of the live page's first row of video panes); 0 by default.
    void SetLoadPopupKeepFree(int pixels) { m_loadPopupKeepFree = pixels; }

    // The geometry the bar paints with now.
    TitleBarLayout Layout() const;
    int HoverButton() const { return m_hover; }
    bool TitlePressed() const { return m_titlePressed; }
    bool LoadRed() const { return m_loadRed; }
    // False after a warning notice's "No longer remind", for the rest of the run: the answer is kept in
    // memory only, so every start warns again (nothing of it is read from or written to Config.ini).
    bool LoadWarnEnabled() const { return m_loadWarnEnabled; }
    // Load warnings on again in this run, as at a start (for tests: the program only ever turns them
    // off).
    void ResumeLoadWarnings() { m_loadWarnEnabled = true; }
    QRect NormalGeometry() const { return m_normalGeometry; }
    // The part of the strip that holds no button or tab (between the new-tab button and the lower
    // row), in global coordinates; empty while the window is hidden, has no room there, or another
    // window of the program lies over it. Notices rest there when the screen corner is covered
    // (CHintDialog::SetFreeBand).
    QRect FreeBand() const;

    // The menus as a press runs them (the caller owns the menu and runs it).
    QMenu* BuildUserMenu();
    QMenu* BuildTabListMenu();
    // Shows the tool tip of a button when the cursor still lies in its zone.
    void ShowTip(TitleButton button);
    // The switch-user steps after the user agreed: the pages with unsaved edits ask about them
    // (CGuiCenter::AskPagesToSave), Login/AutoLogin of Config.ini becomes "false" (so the next start
    // asks for a login), then sig_SwitchUser. False when Config.ini could not be
    // written; the signal is still sent.
    bool SwitchUserConfirmed();

signals:
    void sig_CloseClicked();
    void sig_AddHomeTab();
    // A tab chosen from the tab-list menu, by its index in the tab widget.
    void sig_TabListChosen(int index);
    void sig_SystemConfig();
    void sig_LockScreen();
    void sig_SwitchUser();
    void sig_AlarmSoundChanged(bool on);

public slots:
    // The user menu's entries.
    void slo_Lock_click();
    void slo_Switch_click();
    void slo_Help_click();
    void slo_About_click();
    // The system-load popup: red indicator on and off, a load warning (true memory, false CPU: a
    // notice, folded into the one still shown), and the warning notice's "No longer remind" (no more
    // warnings until the program restarts; the notices and the popup close). A notice's close button
    // closes that notice only: a later warning shows again.
    void slo_red();
    void slo_normal();
    void slot_full(bool memory);
    void slot_hintbutton_click();
    // Triggered entries of the tab-list menu: the first triggered one is chosen.
    void SetTabSelectedSlot();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void timerEvent(QTimerEvent* event) override;

private:
    // No more load warnings in this run; the warning notices and the popup close.
    void EndLoadWarnings();
    void FollowParent();
    void StackUnderTabBar();
    void PressButton(TitleButton button);
    void ToggleMaximized();
    // Shows the load popup where PlaceLoadPopup puts it (a click on the indicator).
    void ShowLoadPopup();
    // Puts the load popup in the strip's free part beside its button when it fits there; else, when
    // asked, under its button (TitleBarLayout::LoadPopupPos), kept on the screen (a popup that
    // moves with its window stays where it fits). False: not placed.
    bool PlaceLoadPopup(bool asked);
    // The strip between the new-tab button and the lower row (global coordinates; empty: none).
    QRect StripBand() const;
    void FollowWindowWithPopup();
    int TabCount() const;

    QPointer<QTabWidget> m_tabs;
    QPointer<QWidget> m_capSpace; // the tab widget's top-left corner widget
    QPointer<QWidget> m_clock;
    QPointer<CPUandRAM> m_loadPopup;
    QList<QPointer<CHintDialog>> m_loadNotices; // the load warnings on the screen
    int m_loadPopupKeepFree = 0;
    bool m_loadPopupInStrip = false;
    QList<CAction*> m_tabListActions;
    int m_shownTabs = 0;
    int m_hover = kBtnNone;
    QPoint m_pressPos;
    bool m_titlePressed = false;
    QRect m_normalGeometry;
    bool m_loadRed = false;
    bool m_loadWarnEnabled = true;
    int m_paintedCount = 0;
    int m_countTimer = 0;
};
