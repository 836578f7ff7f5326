// The page, its form, the source and type lists, the Notify switches and the save. The Link Video
// tab is in CEventCfgLinkVideo.cpp.
#include "CEventCfg.h"

#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpacerItem>
#include <QTabWidget>
#include <QVBoxLayout>
#include <utility>

#include "AlarmTexts.h"
#include "CDataManager.h"
#include "CDefenceTimeWidget.h"
#include "CHintDialog.h"
#include "CInformation.h"
#include "CInitLanguage.h"
#include "CLoginDeviceTree.h"
#include "DataNotifier.h"
#include "PlayWndDeviceName.h"
#include "SkinStyleSheet.h"
#include "StoreErrors.h"
#include "TextKey.h"

namespace {

constexpr int kColumnWidth = 210; // the tree and the type list
constexpr int kHeaderHeight = 45; // "Alarm Event" and the chosen type's row
constexpr int kMarkRole = Qt::UserRole + 1;
constexpr int kMarkSize = 18;
constexpr int kNoSource = -1; // a pending choice of a group: the controls are disabled
const char kUnsavedQuestion[] = TEXT_KEY(
    "EventCfg.The changes to the alarm source being edited are not saved and will be lost. Continue?");

QPushButton* SwitchButton(QWidget* parent, const char* name)
{
    auto* button = new QPushButton(parent);
    button->setObjectName(QLatin1String(name));
    button->setMinimumSize(36, 18);
    button->setMaximumSize(36, 18);
    button->setCheckable(true);
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

QLabel* Label(QWidget* parent, const char* name, const QString& text)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    return label;
}

} // namespace

CEventCfg::CEventCfg(QWidget* parent)
    : QWidget(parent), m_editor(CDataManager::GetInstance()),
      m_targets([](int devId, QString* name) { return GetDeviceDisplayName(devId, name); })
{
    setObjectName(QStringLiteral("CEventCfg"));
    setStyleSheet(ReadSkinStyleSheet(QStringLiteral("/Alarmsheet.qss")));
    // Connected before the tree (built next) connects its own: whether the source shown is the one
    // whose device goes is known only before the tree takes the device's item out, and the source's
    // device is known back before the tree chooses its item again.
    connect(DataNotifier::Instance(), &DataNotifier::sig_DeviceLoggedOut, this, [this](int devId, int) {
        const bool source = m_editor.HasSource() && m_editor.SourceDevice() == devId;
        m_sourceAway = m_sourceAway || source;
        m_sourceGoing = source && m_listWnd->isEnabled() && m_view != LinkageView::Unreadable;
    });
    connect(DataNotifier::Instance(), &DataNotifier::sig_DeviceLoggedIn, this, [this](int devId) {
        if (m_editor.HasSource() && m_editor.SourceDevice() == devId)
            m_sourceAway = false;
    });
    BuildForm();
    FillTypeList(-1);
    m_typeList->setCurrentRow(0);
    m_tabs->setCurrentIndex(0);
    slot_disable();
    ConnectSlots();
}

CEventCfg::~CEventCfg() = default;

void CEventCfg::BuildForm()
{
    resize(846, 493);
    auto* columns = new QHBoxLayout(this);
    columns->setSpacing(2);
    columns->setContentsMargins(0, 0, 0, 0);

    auto* treeColumn = new QWidget(this);
    treeColumn->setObjectName(QStringLiteral("treewidget"));
    treeColumn->setFixedWidth(kColumnWidth);
    auto* treeLayout = new QVBoxLayout(treeColumn);
    treeLayout->setContentsMargins(0, 0, 0, 0);
    m_tree = new CLoginDeviceTree(treeColumn, true);
    m_tree->setObjectName(QStringLiteral("treeWnd"));
    m_tree->treeWidget->viewport()->installEventFilter(this);
    treeLayout->addWidget(m_tree);
    columns->addWidget(treeColumn);

    m_listWnd = new QWidget(this);
    m_listWnd->setObjectName(QStringLiteral("listWnd"));
    m_listWnd->setFixedWidth(kColumnWidth);
    auto* listLayout = new QVBoxLayout(m_listWnd);
    listLayout->setContentsMargins(0, 0, 0, 0);
    listLayout->setSpacing(0);
    QLabel* listTitle = Label(m_listWnd, "labAlarmEvent", Translate("EventCfg.Alarm Event"));
    listTitle->setFixedHeight(kHeaderHeight);
    listLayout->addWidget(listTitle);
    m_typeList = new QListWidget(m_listWnd);
    m_typeList->setObjectName(QStringLiteral("listWidget"));
    listLayout->addWidget(m_typeList);
    columns->addWidget(m_listWnd);

    m_eventWnd = new QWidget(this);
    m_eventWnd->setObjectName(QStringLiteral("eventWnd"));
    m_eventWnd->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    auto* eventLayout = new QVBoxLayout(m_eventWnd);
    eventLayout->setContentsMargins(0, 0, 0, 0);
    eventLayout->setSpacing(0);

    auto* typeRow = new QWidget(m_eventWnd);
    typeRow->setObjectName(QStringLiteral("widget_2"));
    typeRow->setFixedHeight(kHeaderHeight);
    auto* typeLayout = new QHBoxLayout(typeRow);
    typeLayout->setContentsMargins(10, 0, 10, 0);
    m_typeLabel = Label(typeRow, "labAlarmType", QString());
    typeLayout->addWidget(m_typeLabel);
    typeLayout->addStretch(1);
    m_btnOpen = SwitchButton(typeRow, "btnOpen");
    typeLayout->addWidget(m_btnOpen);
    eventLayout->addWidget(typeRow);

    m_stateLine = Label(m_eventWnd, "labLinkState", QString());
    m_stateLine->setWordWrap(true);
    m_stateLine->hide();
    eventLayout->addWidget(m_stateLine);

    m_tabs = new QTabWidget(m_eventWnd);
    m_tabs->setObjectName(QStringLiteral("tabWidget"));
    m_tabs->addTab(BuildNotifyTab(), Translate("EventCfg.Notify"));
    m_tabs->addTab(BuildLinkVideoTab(), Translate("EventCfg.Link Video"));
    m_defence = new CDefenceTimeWidget;
    m_defence->setObjectName(QStringLiteral("tabTime"));
    m_tabs->addTab(m_defence, Translate("EventCfg.Defence Time"));
    eventLayout->addWidget(m_tabs, 1);
    // Hidden while the stored linkage cannot be read, in their place.
    QSizePolicy keep = m_tabs->sizePolicy();
    keep.setRetainSizeWhenHidden(true);
    m_tabs->setSizePolicy(keep);
    keep = m_btnOpen->sizePolicy();
    keep.setRetainSizeWhenHidden(true);
    m_btnOpen->setSizePolicy(keep);

    auto* saveRow = new QWidget(m_eventWnd);
    saveRow->setObjectName(QStringLiteral("widget_7"));
    auto* saveLayout = new QHBoxLayout(saveRow);
    saveLayout->setContentsMargins(10, 6, 10, 6);
    saveLayout->addStretch(1);
    m_btnSave = new QPushButton(Translate("EventCfg.Save"), saveRow);
    m_btnSave->setObjectName(QStringLiteral("btnSave"));
    m_btnSave->setFixedSize(75, 23);
    saveLayout->addWidget(m_btnSave);
    eventLayout->addWidget(saveRow);
    columns->addWidget(m_eventWnd, 1);
}

QWidget* CEventCfg::BuildNotifyTab()
{
    auto* tab = new QWidget;
    tab->setObjectName(QStringLiteral("tabNotify"));
    auto* outer = new QVBoxLayout(tab);
    outer->setContentsMargins(20, 20, 20, 20);
    auto* grid = new QGridLayout;
    grid->setSpacing(6);
    grid->setHorizontalSpacing(20);
    grid->setVerticalSpacing(14);
    grid->addWidget(Label(tab, "labEmap", Translate("EventCfg.Locition Emap:")), 0, 0);
    m_btnEmap = SwitchButton(tab, "btnEmap");
    grid->addWidget(m_btnEmap, 0, 1);
    grid->addWidget(Label(tab, "labPicture", Translate("EventCfg.Capture Picture:")), 1, 0);
    m_btnPicture = SwitchButton(tab, "btnPicture");
    grid->addWidget(m_btnPicture, 1, 1);
    grid->addWidget(Label(tab, "labSound", Translate("EventCfg.Sound:")), 2, 0);
    m_btnSound = SwitchButton(tab, "btnSound");
    grid->addWidget(m_btnSound, 2, 1);
    grid->setColumnStretch(2, 1);
    outer->addLayout(grid);
    outer->addStretch(1);
    return tab;
}

void CEventCfg::ConnectSlots()
{
    connect(m_tree, &CLoginDeviceTree::sig_disable, this, &CEventCfg::slot_disable);
    connect(m_tree, &CLoginDeviceTree::sig_currentCHNNL, this, &CEventCfg::slot_currentCHNNL);
    connect(m_tree->treeWidget, &CDeviceTreeWidget::sig_dragFinished, this, [this] {
        // The press that made the dragged item current chooses nothing. The tree still handles the
        // mouse move that started the drag, as if the button were held (its current item may follow
        // the mouse): what it reports until then is dropped too.
        m_treePressed = false;
        m_dragEnding = true;
        m_pending.reset();
        QMetaObject::invokeMethod(
            this,
            [this] {
                m_dragEnding = false;
                m_pending.reset();
                ShowSourceInTree();
            },
            Qt::QueuedConnection);
    });
    connect(m_typeList, &QListWidget::currentRowChanged, this, &CEventCfg::slot_currentRowChanged);
    connect(m_btnOpen, &QPushButton::clicked, this, &CEventCfg::slot_btnOpenclick);
    connect(m_btnEmap, &QPushButton::clicked, this, &CEventCfg::slot_btnEmapclick);
    connect(m_btnPicture, &QPushButton::clicked, this, &CEventCfg::slot_btnPictureclick);
    connect(m_btnSound, &QPushButton::clicked, this, &CEventCfg::slot_btnSoundclick);
    connect(m_btnSave, &QPushButton::clicked, this, &CEventCfg::slot_btnSaveclick);
    // After the tree's own connections: the tree has taken the device's item out, or shown it again.
    connect(DataNotifier::Instance(), &DataNotifier::sig_DeviceLoggedOut, this, [this] {
        if (std::exchange(m_sourceGoing, false))
            SourceDeviceAway();
    });
    connect(DataNotifier::Instance(), &DataNotifier::sig_DeviceLoggedIn, this, &CEventCfg::DeviceBack);
    ConnectLinkVideo();
}

void CEventCfg::FillTypeList(int kind)
{
    const QSignalBlocker quiet(m_typeList);
    m_typeList->clear();
    for (const AlarmTypeChoice& type : AlarmTypesOfSource(kind)) {
        auto* item = new QListWidgetItem(Translate(type.key), m_typeList);
        item->setData(Qt::UserRole, type.alarmType);
        auto* rowWidget = new QWidget;
        rowWidget->setObjectName(QStringLiteral("typeRow"));
        auto* layout = new QHBoxLayout(rowWidget);
        layout->setSpacing(10);
        layout->setContentsMargins(0, 0, 10, 0);
        layout->addStretch(1);
        auto* mark = new QPushButton(rowWidget);
        mark->setObjectName(QStringLiteral("btnChoose"));
        mark->setFixedSize(kMarkSize, kMarkSize);
        mark->setFocusPolicy(Qt::NoFocus);
        // The mark only shows; a click on it selects the row beneath.
        mark->setAttribute(Qt::WA_TransparentForMouseEvents);
        mark->hide();
        layout->addWidget(mark);
        item->setData(kMarkRole, QVariant::fromValue(static_cast<QObject*>(mark)));
        m_typeList->setItemWidget(item, rowWidget);
    }
}

QPushButton* CEventCfg::RowMark(int row) const
{
    const QListWidgetItem* item = m_typeList->item(row);
    return item ? qobject_cast<QPushButton*>(item->data(kMarkRole).value<QObject*>()) : nullptr;
}

void CEventCfg::SetMark(int row, bool shown)
{
    if (QPushButton* mark = RowMark(row))
        mark->setVisible(shown);
}

void CEventCfg::RefreshMarks()
{
    for (int row = 0; row < m_typeList->count(); ++row)
        SetMark(row, m_editor.IsMarked(m_typeList->item(row)->data(Qt::UserRole).toInt()));
}

bool CEventCfg::TreePressed() const
{
    // A press whose release never came back to the tree (taken by a window that opened meanwhile)
    // holds nothing up once every button is up.
    return m_dragEnding || (m_treePressed && QGuiApplication::mouseButtons() != Qt::NoButton);
}

void CEventCfg::slot_disable()
{
    if (TreePressed()) {
        m_pending = SourceChoice{0, 0, kNoSource}; // taken at the release, dropped by a drag
        return;
    }
    m_pending.reset();
    m_listWnd->setEnabled(false);
    m_eventWnd->setEnabled(false);
    m_stateLine->hide();
}

void CEventCfg::SourceDeviceAway()
{
    // The tree made the device's group current (sig_disable): the source stays, shown read-only.
    m_pending.reset();
    ShowSource();
}

void CEventCfg::DeviceBack(int devId)
{
    // The tree has chosen the source's item again unless the operator chose another item meanwhile;
    // a source still shown as away (the operator kept its changes over another item) is editable again,
    // and the tree shows it. A source not shown takes its view when it is chosen again.
    if (m_view != LinkageView::DeviceAway || !m_listWnd->isEnabled() || !m_editor.HasSource() ||
        m_editor.SourceDevice() != devId)
        return;
    ShowSource();
    ShowSourceInTree();
}

CEventCfg::LinkageView CEventCfg::SourceView() const
{
    if (CDataManager::GetInstance()->IsAlarmLinkFileDamaged())
        return LinkageView::Unreadable;
    return m_sourceAway ? LinkageView::DeviceAway : LinkageView::Editing;
}

void CEventCfg::ShowSource()
{
    m_listWnd->setEnabled(true);
    m_eventWnd->setEnabled(true);
    ShowAs(SourceView());
}

void CEventCfg::ShowAs(LinkageView view)
{
    m_view = view;
    const bool editing = view == LinkageView::Editing;
    m_btnOpen->setEnabled(editing);
    m_btnOpen->setVisible(view != LinkageView::Unreadable);
    for (int i = 0; i < m_tabs->count(); ++i)
        m_tabs->widget(i)->setEnabled(editing);
    m_tabs->setVisible(view != LinkageView::Unreadable);
    m_btnSave->setEnabled(editing);
    switch (view) {
    case LinkageView::Editing:
        m_stateLine->clear();
        break;
    case LinkageView::DeviceAway:
        // Nothing changes the working copy while away, so the line holds until the view changes.
        m_stateLine->setText(
            m_editor.HasUnsavedChanges()
                ? Translate(TEXT_KEY("EventCfg.The device is offline: the changes shown are not saved "
                                     "and cannot be changed or saved until it is back."))
                : Translate(TEXT_KEY("EventCfg.The device is offline: its stored linkage is shown and "
                                     "cannot be changed until it is back.")));
        break;
    case LinkageView::Unreadable:
        m_stateLine->setText(
            Translate(TEXT_KEY("EventCfg.The stored linkage cannot be read: alarmlink.xml is "
                               "damaged and is kept. Changes are not saved. Every device alarm is "
                               "listed on the Event page without its linked actions; mend the file "
                               "and restart the program to have the linkage again.")));
        break;
    }
    m_stateLine->setVisible(!editing);
}

void CEventCfg::slot_currentCHNNL(int devId, int channel, int kind)
{
    m_pending = SourceChoice{devId, channel, kind};
    if (!TreePressed()) // else taken at the release, dropped by a drag
        TakePendingSoon();
}

void CEventCfg::TakePendingSoon()
{
    if (m_pending && m_pending->kind != kNoSource && m_editor.HasUnsavedChanges() &&
        !m_editor.IsSource(m_pending->devId, m_pending->channel, m_pending->kind))
        // The question waits until the tree has finished the change of its current item.
        QMetaObject::invokeMethod(this, &CEventCfg::TakePendingSource, Qt::QueuedConnection);
    else
        TakePendingSource();
}

void CEventCfg::TakePendingSource()
{
    if (!m_pending)
        return;
    const SourceChoice choice = *m_pending;
    m_pending.reset();
    if (choice.kind == kNoSource) {
        slot_disable(); // a group: the working entry is kept
        return;
    }
    if (m_editor.IsSource(choice.devId, choice.channel, choice.kind) && m_editor.HasUnsavedChanges()) {
        // Back to the source being edited (after a group, or its device back): its edits stay.
        ShowSource();
        return;
    }
    if (m_editor.HasUnsavedChanges() && !Ask(kUnsavedQuestion)) {
        // The source being edited stays, shown in the tree (while its device is there).
        ShowSourceInTree();
        ShowSource();
        return;
    }
    ChooseSource(choice.devId, choice.channel, choice.kind);
}

void CEventCfg::ChooseSource(int devId, int channel, int kind)
{
    // Nothing may point into the working entry's items while the copy frees them.
    BindDefenceWeek(nullptr);
    m_targets.Bind(nullptr);
    m_editor.ChooseSource(devId, channel, kind);
    m_sourceAway = false; // chosen in the tree, which shows logged-in devices only
    ShowSource();
    if (kind >= 0 && kind <= 2)
        FillTypeList(kind);
    {
        const QSignalBlocker quiet(m_typeList);
        m_typeList->setCurrentRow(0);
    }
    RefreshMarks();
    slot_currentRowChanged(0);
}

void CEventCfg::ShowSourceInTree()
{
    CDeviceTreeWidget* tree = m_tree->treeWidget;
    QTreeWidgetItem* item = nullptr;
    if (m_editor.HasSource()) {
        static constexpr DraggedNode::Kind kNodeOfKind[] = {DraggedNode::Channel, DraggedNode::AlarmInput,
                                                            DraggedNode::Device};
        const int kind = m_editor.SourceKind();
        if (kind >= 0 && kind <= 2) {
            DraggedNode node;
            node.kind = kNodeOfKind[kind];
            node.devId = m_editor.SourceDevice();
            node.channel = kind == 2 ? 0 : m_editor.SourceChannel();
            item = m_tree->findNodeItem(node);
        }
    }
    if (tree->currentItem() == item)
        return;
    const QSignalBlocker quiet(tree);
    tree->setCurrentItem(item);
    tree->viewport()->update();
}

bool CEventCfg::Ask(const char* key) const
{
    if (m_ask)
        return m_ask(key);
    CInformation box;
    box.showCancel();
    box.setText(Translate(key));
    return box.exec() == 1;
}

bool CEventCfg::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_tree->treeWidget->viewport()) {
        if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick) {
            m_treePressed = true;
        } else if (event->type() == QEvent::MouseButtonRelease &&
                   static_cast<QMouseEvent*>(event)->buttons() == Qt::NoButton &&
                   !m_tree->treeWidget->isDragging()) {
            // (The release that ends a drag is the drag's: sig_dragFinished follows.)
            m_treePressed = false;
            TakePendingSoon();
        }
    }
    return QWidget::eventFilter(watched, event);
}

void CEventCfg::slot_currentRowChanged(int row)
{
    const QListWidgetItem* item = m_typeList->item(row);
    if (row < 0 || !item)
        return;
    m_typeLabel->setText(item->text());
    AlarmLinkItem* current = m_editor.ShowType(item->data(Qt::UserRole).toInt());
    m_btnOpen->setChecked(current->nOpen != 0);
    m_btnEmap->setChecked(current->nEmap != 0);
    m_btnPicture->setChecked(current->nCapture != 0);
    m_btnSound->setChecked(current->nSound != 0);
    FillLinkVideo();
    BindDefenceWeek(current);
    m_editor.ItemShown();
}

void CEventCfg::slot_btnOpenclick()
{
    m_editor.SetSwitch(LinkageEditor::Switch::Open, m_btnOpen->isChecked());
    SetMark(m_typeList->currentRow(), m_btnOpen->isChecked() && m_editor.CurrentItem());
}

void CEventCfg::slot_btnEmapclick()
{
    m_editor.SetSwitch(LinkageEditor::Switch::Emap, m_btnEmap->isChecked());
}

void CEventCfg::slot_btnPictureclick()
{
    m_editor.SetSwitch(LinkageEditor::Switch::Capture, m_btnPicture->isChecked());
}

void CEventCfg::slot_btnSoundclick()
{
    m_editor.SetSwitch(LinkageEditor::Switch::Sound, m_btnSound->isChecked());
}

void CEventCfg::slot_btnSaveclick()
{
    const LinkageEditor::SaveResult result = m_editor.Save();
    const char* key = LinkageEditor::SaveNoticeKey(result);
    if (!key)
        return;
    QString text = Translate(key);
    // A failed write: the scheme is in use and kept; the notice says why the file waits.
    if (result == LinkageEditor::SaveResult::Failed)
        text = text.arg(LastStoreError());
    auto* notice = new CHintDialog(this);
    notice->addHint(text, 0);
    notice->myShow();
}

void CEventCfg::BindDefenceWeek(AlarmLinkItem* item)
{
    m_defence->SetDefenceWeek(item ? &item->schedule : nullptr);
}
