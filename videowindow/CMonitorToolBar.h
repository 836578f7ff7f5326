#pragma once
// The tool bar along the bottom of a live or tour split window: the split buttons (1, 4, 6, 8, 9, 16
// panes and "more"), previous and next page, full screen and save view. It keeps no model: clicks
// leave as signals, and the window tells it back which split is current through SetShowWndNo. In the
// live kind "more" opens the split chooser (CSplitCustomDialog), whose choice passes through unchanged;
// in the tour kind it carries a menu of 25, 36 and 64 panes. The buttons' look comes from the skin's
// liveviewsheet.qss, which addresses them by object name.
//
// GUI thread only. The widgets, actions and the chooser are Qt children of the bar.
#include "PaneronExport.h"
#include "PaneronTypes.h"

#include <QFrame>

class CSplitCustomDialog;
class QAction;
class QActionGroup;
class QHBoxLayout;
class QMenu;
class QToolButton;

struct MonitorToolBarUi {
    QToolButton* btnSignalFrame = nullptr;
    QToolButton* btnFourFrame = nullptr;
    QToolButton* btnSixFrame = nullptr;
    QToolButton* btnEightFrame = nullptr;
    QToolButton* btnNineFrame = nullptr;
    QToolButton* btnSixteenFrame = nullptr;
    QToolButton* btmMoreFrame = nullptr;
    QMenu* menu = nullptr;
    QToolButton* btnPVplayer = nullptr;
    QToolButton* btnPrive = nullptr;
    QToolButton* btnNext = nullptr;
    QToolButton* btnSaveView = nullptr;
    QAction* action25 = nullptr;
    QAction* action36 = nullptr;
    QAction* action64 = nullptr;
    QActionGroup* group = nullptr;
    QAction* split[6] = {}; // 1, 4, 6, 8, 9, 16 panes
};

class PANERON_EXPORT CMonitorToolBar : public QFrame {
    Q_OBJECT
public:
    explicit CMonitorToolBar(QWidget* parent = nullptr);
    ~CMonitorToolBar() override;

    // The tour kind: the more button carries the menu of 25, 36 and 64 panes.
    void attachSplitMenu();
    // The tour kind: no page, full-screen or save-view buttons.
    void hideLiveButtons();
    // Inserts a widget just after the save-view button.
    void addToolWidget(QWidget* w);
    void insertToolWidget(int index, QWidget* w);
    void setButtonsDisabled(bool disabled);
    // The window's pane count, so the chooser offers only the custom splits it can show.
    void SetPaneLimit(int panes);

    const MonitorToolBarUi& ui() const { return *m_ui; }
    CSplitCustomDialog* chooser() const { return m_chooser; }
    QHBoxLayout* boxLayout() const { return m_layout; }

signals:
    void changePageNum(int count);
    void stopPlay();
    void capture();
    void record(bool on);
    void wndBtnClicked(Btn_type_EX btnType);
    void wndfullScreen();
    void voiceChanged(int value);
    void sig_btnWndSwidch(int table, int index);

public slots:
    // Marks the button of a pane count as checked and every other split button and entry unchecked (a
    // count without a button: none checked); emits nothing.
    void SetShowWndNo(int nNum);
    void onFrameButtonClick(QAction* action);
    void OnWndBtnClicked();

private:
    void SetupUi();
    // The split button of 1, 4, 6, 8, 9 or 16 panes (i 0 to 5).
    QToolButton* SplitButton(int i) const;
    void initLayout();
    void initSplitActions();
    void initConnections();

    MonitorToolBarUi* m_ui = nullptr;
    CSplitCustomDialog* m_chooser = nullptr;
    QHBoxLayout* m_layout = nullptr;
    QToolButton* m_checked = nullptr;
};
