/*
 * Builds the split tool bar by hand. SetupUi makes the named buttons and the tour menu.
 * initSplitActions puts one action per split count, plus the 25, 36 and 64 menu entries, into one
 * QActionGroup, and each split button takes its action as its default action. A button click
 * therefore triggers the action, and the group's triggered signal sends the action's pane count
 * out as changePageNum. Page, full-screen, save-view and "more" clicks all reach OnWndBtnClicked,
 * which tells them apart by sender. m_checked remembers the button SetShowWndNo last marked, so
 * the next call can clear it.
 */
#include "CMonitorToolBar.h"

#include "CSplitCustomDialog.h"
#include "LibrarySettings.h"
#include "TextKey.h"

#include <QActionGroup>
#include <QHBoxLayout>
#include <QMenu>
#include <QScreen>
#include <QToolButton>

namespace {
constexpr int kSplitCounts[6] = {1, 4, 6, 8, 9, 16};
constexpr int kChooserLeft = 150; // the chooser opens up and left of the more button
constexpr int kChooserUp = 250;
} // namespace

CMonitorToolBar::CMonitorToolBar(QWidget* parent) : QFrame(parent), m_ui(new MonitorToolBarUi)
{
    // SetupUi must run first, because initLayout, initSplitActions, initConnections and the loops
    // below all use the widgets it creates.
    SetupUi();
    setStyleSheet(LibrarySettings::instance()->styleSheet(QStringLiteral("liveviewsheet.qss")) +
                  QStringLiteral("QFrame{background-color: transparent;}"));
    // The chooser is a child of the bar, and its choice is passed straight out as
    // sig_btnWndSwidch.
    m_chooser = new CSplitCustomDialog(this);
    connect(m_chooser, &CSplitCustomDialog::sig_btnWndSwidch, this, &CMonitorToolBar::sig_btnWndSwidch);
    initLayout();
    initSplitActions();
    // This loop runs after initSplitActions, which creates the group it reads.
    for (QAction* a : m_ui->group->actions())
        a->setCheckable(true);
    // NoFocus keeps a click from moving keyboard focus onto these buttons.
    for (QToolButton* b : {m_ui->btnSignalFrame, m_ui->btnFourFrame, m_ui->btnSixFrame, m_ui->btnEightFrame,
                           m_ui->btnNineFrame, m_ui->btnSixteenFrame, m_ui->btmMoreFrame, m_ui->btnPVplayer,
                           m_ui->btnPrive, m_ui->btnNext})
        b->setFocusPolicy(Qt::NoFocus);
    initConnections();
    setMouseTracking(true);
}

CMonitorToolBar::~CMonitorToolBar()
{
    delete m_ui;
}

void CMonitorToolBar::SetupUi()
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("CMonitorToolBar"));
    // Every button is a child of the bar. A null tip leaves the tool tip unset; any other tip is
    // looked up through LangText.
    const auto button = [this](const char* name, const char* tip) {
        auto* b = new QToolButton(this);
        b->setObjectName(QLatin1String(name));
        if (tip)
            b->setToolTip(LangText(QLatin1String(tip)));
        return b;
    };
    m_ui->btnSignalFrame = button("btnSignalFrame", nullptr);
    m_ui->btnFourFrame = button("btnFourFrame", nullptr);
    m_ui->btnSixFrame = button("btnSixFrame", nullptr);
    m_ui->btnEightFrame = button("btnEightFrame", nullptr);
    m_ui->btnNineFrame = button("btnNineFrame", nullptr);
    m_ui->btnSixteenFrame = button("btnSixteenFrame", nullptr);
    m_ui->btmMoreFrame = button("btmMoreFrame", TEXT_KEY("Paneron.Coustom Split"));
    // With InstantPopup, once attachSplitMenu has given the button a menu, a press opens that menu
    // at once instead of sending clicked.
    m_ui->btmMoreFrame->setPopupMode(QToolButton::InstantPopup);
    for (QToolButton* b : {m_ui->btnSignalFrame, m_ui->btnFourFrame, m_ui->btnSixFrame, m_ui->btnEightFrame,
                           m_ui->btnNineFrame, m_ui->btnSixteenFrame, m_ui->btmMoreFrame})
        b->setMinimumHeight(19);
    m_ui->menu = new QMenu(this);
    m_ui->menu->setObjectName(QStringLiteral("menu"));
    m_ui->btnPVplayer = button("btnPVplayer", TEXT_KEY("Paneron.full Screen"));
    m_ui->btnPrive = button("btnPrive", TEXT_KEY("Paneron.Prive page"));
    m_ui->btnNext = button("btnNext", TEXT_KEY("Paneron.Next page"));
    m_ui->btnSaveView = button("btnSaveView", TEXT_KEY("Paneron.Save View"));
    // These are the menu's entries; initSplitActions gives them their pane counts and adds them to
    // the split group.
    m_ui->action25 = m_ui->menu->addAction(QStringLiteral("25"));
    m_ui->action36 = m_ui->menu->addAction(QStringLiteral("36"));
    m_ui->action64 = m_ui->menu->addAction(QStringLiteral("64"));
}

QToolButton* CMonitorToolBar::SplitButton(int i) const
{
    QToolButton* const buttons[6] = {m_ui->btnSignalFrame, m_ui->btnFourFrame, m_ui->btnSixFrame,
                                     m_ui->btnEightFrame,  m_ui->btnNineFrame, m_ui->btnSixteenFrame};
    // There is no range check, so i must be 0 to 5.
    return buttons[i];
}

void CMonitorToolBar::initLayout()
{
    m_checked = nullptr;
    m_layout = new QHBoxLayout(this);
    // Save view comes first, then a stretch that pushes the split, page and full-screen buttons to
    // the right.
    m_layout->setContentsMargins(15, 0, 25, 0);
    m_layout->addWidget(m_ui->btnSaveView);
    m_layout->addStretch(1);
    for (QToolButton* b : {m_ui->btnSignalFrame, m_ui->btnFourFrame, m_ui->btnSixFrame, m_ui->btnEightFrame,
                           m_ui->btnNineFrame, m_ui->btnSixteenFrame, m_ui->btmMoreFrame, m_ui->btnPrive,
                           m_ui->btnNext, m_ui->btnPVplayer})
        m_layout->addWidget(b);
}

void CMonitorToolBar::initSplitActions()
{
    m_ui->group = new QActionGroup(this);
    for (int i = 0; i < 6; ++i) {
        m_ui->split[i] = new QAction(this);
        // The data is the pane count that onFrameButtonClick sends; for example, split[3] carries
        // 8.
        m_ui->split[i]->setData(kSplitCounts[i]);
        m_ui->group->addAction(m_ui->split[i]);
    }
    m_ui->action25->setData(25);
    m_ui->action36->setData(36);
    m_ui->action64->setData(64);
    for (QAction* a : {m_ui->action25, m_ui->action36, m_ui->action64})
        m_ui->group->addAction(a);
    for (int i = 0; i < 6; ++i)
        SplitButton(i)->setDefaultAction(m_ui->split[i]);
}

void CMonitorToolBar::initConnections()
{
    connect(m_ui->group, &QActionGroup::triggered, this, &CMonitorToolBar::onFrameButtonClick);
    for (QToolButton* b :
         {m_ui->btnPrive, m_ui->btnNext, m_ui->btnSaveView, m_ui->btnPVplayer, m_ui->btmMoreFrame})
        connect(b, &QToolButton::clicked, this, &CMonitorToolBar::OnWndBtnClicked);
}

void CMonitorToolBar::attachSplitMenu()
{
    m_ui->btmMoreFrame->setMenu(m_ui->menu);
}

void CMonitorToolBar::hideLiveButtons()
{
    for (QToolButton* b : {m_ui->btnSaveView, m_ui->btnPrive, m_ui->btnNext, m_ui->btnPVplayer})
        b->hide();
}

void CMonitorToolBar::addToolWidget(QWidget* w)
{
    // Index 1 is just after save view and before the stretch, so each new widget lands in front of
    // the ones added earlier.
    m_layout->insertWidget(1, w, 0);
}

void CMonitorToolBar::insertToolWidget(int index, QWidget* w)
{
    m_layout->insertWidget(index, w, 0);
}

void CMonitorToolBar::setButtonsDisabled(bool disabled)
{
    for (QToolButton* b : {m_ui->btnSignalFrame, m_ui->btnFourFrame, m_ui->btnSixFrame, m_ui->btnEightFrame,
                           m_ui->btnNineFrame, m_ui->btnSixteenFrame, m_ui->btmMoreFrame, m_ui->btnPrive,
                           m_ui->btnNext, m_ui->btnSaveView})
        b->setDisabled(disabled);
}

void CMonitorToolBar::SetPaneLimit(int panes)
{
    m_chooser->setPaneLimit(panes);
}

void CMonitorToolBar::onFrameButtonClick(QAction* action)
{
    // Every action in the group arrives here, whether from a split button or from the tour menu;
    // for example, the 36 entry emits changePageNum(36).
    emit changePageNum(action->data().toInt());
}

void CMonitorToolBar::OnWndBtnClicked()
{
    // When called directly, with no sender, the slot does nothing.
    QObject* s = sender();
    if (!s)
        return;
    if (s == m_ui->btnPrive) {
        emit wndBtnClicked(BTN_PREVIOUS_PAGE);
    } else if (s == m_ui->btnNext) {
        emit wndBtnClicked(BTN_NEXT_PAGE);
    } else if (s == m_ui->btnPVplayer) {
        emit wndfullScreen();
    } else if (s == m_ui->btnSaveView) {
        emit wndBtnClicked(BTN_SAVE_VIEW);
    } else if (s == m_ui->btmMoreFrame) {
        // The tour kind opens its menu instead.
        if (m_ui->btmMoreFrame->menu())
            return;
        // The chooser is placed 150 px left of and 250 px above the more button's top-left corner,
        // which pos() gives in the bar's coordinates.
        QPoint at = mapToGlobal(m_ui->btmMoreFrame->pos()) - QPoint(kChooserLeft, kChooserUp);
        // Near a screen edge the pop-up moves in rather than opening partly off the screen.
        if (QScreen* shown = screen()) {
            const QRect area = shown->availableGeometry();
            // Example: with an available x range of 0 to 1919 and a chooser 300 px wide, x is held
            // between 0 and 1620. std::max keeps the upper bound from falling below the lower one
            // when the chooser is wider than the area.
            at.setX(
                qBound(area.left(), at.x(), std::max(area.left(), area.right() + 1 - m_chooser->width())));
            at.setY(
                qBound(area.top(), at.y(), std::max(area.top(), area.bottom() + 1 - m_chooser->height())));
        }
        m_chooser->move(at);
        m_chooser->show();
        m_chooser->setFocus();
    }
}

void CMonitorToolBar::SetShowWndNo(int nNum)
{
    // Clears the mark this method set on its previous call.
    if (m_checked)
        m_checked->setChecked(false);
    // A split chosen on the bar itself left its action checked: the mark follows nNum alone.
    if (QAction* chosen = m_ui->group->checkedAction())
        chosen->setChecked(false);
    // A count that has its own button checks both its action and the button, and the button is
    // remembered for the next call.
    for (int i = 0; i < 6; ++i) {
        if (kSplitCounts[i] == nNum) {
            QToolButton* b = SplitButton(i);
            m_ui->split[i]->setChecked(true);
            b->setChecked(true);
            m_checked = b;
            return;
        }
    }
    // 49 has no menu entry, so for 49 only the more button is marked. A count that matches nothing
    // leaves every split unmarked.
    if (nNum == 25 || nNum == 36 || nNum == 49 || nNum == 64) {
        if (QAction* entry = nNum == 25   ? m_ui->action25
                             : nNum == 36 ? m_ui->action36
                             : nNum == 64 ? m_ui->action64
                                          : nullptr)
            entry->setChecked(true);
        m_ui->btmMoreFrame->setChecked(true); // not checkable: only marks it
        m_checked = m_ui->btmMoreFrame;
    }
}
