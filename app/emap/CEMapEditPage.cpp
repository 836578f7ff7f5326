/*
 * Builds the e-map editor page: a device tree to drag from, a map view in edit mode, a picture
 * list whose entries are dragged onto a map, and Save, Clear and Recover buttons. All of them work
 * on one EmapDocument, and the list entries and the view's hot spots hold elements of it, so load
 * empties both before the document is replaced. Every edit sets m_changed; Save writes the
 * document and emits sig_updateMap. Hiding the page with unsaved edits asks whether to save or
 * drop them.
 */
#include "CEMapEditPage.h"

#include <QApplication>
#include <QDrag>
#include <QHBoxLayout>
#include <QHideEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <cstring>
#include <tinyxml2.h>

#include "CEditMapSources.h"
#include "CHintDialog.h"
#include "CInformation.h"
#include "CInitLanguage.h"
#include "CLoginDeviceTree.h"
#include "CMapPictureDrag.h"
#include "CMapView.h"
#include "CRecordIndex.h"
#include "SkinStyleSheet.h"
#include "StoreErrors.h"
#include "TextKey.h"
#include "UnwrittenFiles.h"

using tinyxml2::XMLElement;

namespace {
constexpr int kEditorWindow = 0; // the editor's e-map window record
const QSize kIconSize(130, 90);
const QSize kEntrySize(130, 110);
const QSize kDragIconSize(25, 25);

// Gives a null pixmap when the picture file cannot be read; the callers leave such a picture out
// of the list.
QPixmap LoadPicture(const XMLElement* img)
{
    return QPixmap(EmapPicturePath(EmapText(img, "image")));
}
} // namespace

// ---- The picture list -----------------------------------------------------------------------------------

void CListWidgetWithDrag::mousePressEvent(QMouseEvent* event)
{
    // The base handler runs first, so currentItem already reflects the press when it is read
    // below; a left press keeps its position as the start of a possible drag.
    QListWidget::mousePressEvent(event);
    if (event->button() == Qt::LeftButton)
        m_pressPos = event->pos();
    else if (event->button() == Qt::RightButton)
        if (auto* entry = dynamic_cast<CMyListWidgetItem*>(currentItem()))
            emit itemRclicked(entry);
}

void CListWidgetWithDrag::mouseMoveEvent(QMouseEvent* event)
{
    // A drag starts only once the left button has moved the platform's drag distance from the
    // press; with a distance of 10, a move of 6 right and 5 down (Manhattan length 11) starts it.
    if ((event->buttons() & Qt::LeftButton) &&
        (event->pos() - m_pressPos).manhattanLength() >= QApplication::startDragDistance()) {
        auto* entry = dynamic_cast<CMyListWidgetItem*>(currentItem());
        if (entry && EmapHas(entry->element(), "id")) {
            // The drag's data holds the picture's id and this list as its source.
            auto* data = new CMapPictureDrag(EmapInt(entry->element(), "id"));
            data->SetSource(this);
            auto* drag = new QDrag(this);
            if (!entry->icon().isNull())
                drag->setPixmap(entry->icon().pixmap(kDragIconSize, QIcon::Normal, QIcon::On));
            drag->setMimeData(data);
            // exec blocks until the drop ends; returning afterwards keeps the base handler from
            // seeing this move.
            drag->exec(Qt::MoveAction);
            return;
        }
    }
    QListWidget::mouseMoveEvent(event);
}

// ---- The page -------------------------------------------------------------------------------------------

CEMapEditPage::CEMapEditPage(QWidget* parent) : QWidget(parent)
{
    // The form is built before load, which needs the list and the map side's layout; the style
    // sheet is set after load, so it covers the view that load creates.
    setObjectName(QStringLiteral("CEMapEditPage"));
    setAttribute(Qt::WA_StyledBackground);
    resize(757, 575);
    buildForm();
    load();
    setStyleSheet(ReadSkinStyleSheet(QStringLiteral("/e-mapsheet.qss")));
    connect(mapSourceList, &CListWidgetWithDrag::itemRclicked, this, &CEMapEditPage::listItemRclicked);
    connect(mapSourceList, &QListWidget::itemActivated, this, &CEMapEditPage::on_mapSourceList_itemActivated);
    connect(newMapSource, &QToolButton::clicked, this, &CEMapEditPage::on_newMapSource_clicked);
    connect(saveBtn, &QToolButton::clicked, this, &CEMapEditPage::on_saveBtn_clicked);
    connect(clearBtn, &QToolButton::clicked, this, &CEMapEditPage::on_clearBtn_clicked);
    connect(backBtn, &QToolButton::clicked, this, &CEMapEditPage::on_backBtn_clicked);
}

CEMapEditPage::~CEMapEditPage()
{
    // The view's hot spots and the list's entries point into the document: they go first.
    delete m_view;
    mapSourceList->clear();
}

void CEMapEditPage::buildForm()
{
    auto* outer = new QVBoxLayout(this);
    outer->setObjectName(QStringLiteral("verticalLayout_2"));
    outer->setSpacing(0);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* central = new QWidget(this);
    central->setObjectName(QStringLiteral("centralWidget"));
    outer->addWidget(central);
    auto* rows = new QVBoxLayout(central);
    rows->setObjectName(QStringLiteral("verticalLayout"));
    rows->setSpacing(3);

    // First row: the device tree and the map side.
    auto* top = new QHBoxLayout;
    top->setObjectName(QStringLiteral("horizontalLayout_2"));
    m_deviceTree = new CLoginDeviceTree(central, true);
    m_deviceTree->setObjectName(QStringLiteral("m_deviceTreeWidget"));
    m_deviceTree->setMinimumSize(230, 0);
    m_deviceTree->setMaximumSize(230, QWIDGETSIZE_MAX);
    m_deviceTree->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    m_deviceTree->setTreeDragEnabled(true);
    top->addWidget(m_deviceTree);
    auto* mapSide = new QWidget(central);
    mapSide->setObjectName(QStringLiteral("widget"));
    mapviewLayout = new QVBoxLayout(mapSide);
    mapviewLayout->setObjectName(QStringLiteral("mapviewLayout"));
    mapviewLayout->setSpacing(0);
    mapviewLayout->setContentsMargins(0, 0, 0, 0);
    title = new QWidget(mapSide);
    title->setObjectName(QStringLiteral("title"));
    title->setFixedHeight(30);
    auto* titleRow = new QHBoxLayout(title);
    titleRow->setObjectName(QStringLiteral("horizontalLayout_4"));
    titleRow->setSpacing(10);
    titleRow->setContentsMargins(12, 0, 12, 0);
    auto* nameLabel = new QLabel(Translate(TEXT_KEY("Emap.Name")), title);
    nameLabel->setObjectName(QStringLiteral("label_3"));
    titleRow->addWidget(nameLabel);
    m_leMapName = new QLineEdit(title);
    m_leMapName->setObjectName(QStringLiteral("m_leMapName"));
    m_leMapName->setEnabled(false);
    m_leMapName->setContextMenuPolicy(Qt::NoContextMenu);
    titleRow->addWidget(m_leMapName);
    auto* spare = new QLabel(title);
    spare->setObjectName(QStringLiteral("label_4"));
    titleRow->addWidget(spare);
    mapviewLayout->addWidget(title);
    top->addWidget(mapSide);
    rows->addLayout(top);

    // Second row: the list's heading and the add button.
    auto* mid = new QWidget(central);
    mid->setObjectName(QStringLiteral("mid"));
    mid->setMinimumHeight(30);
    auto* midRow = new QHBoxLayout(mid);
    midRow->setObjectName(QStringLiteral("horizontalLayout"));
    midRow->setContentsMargins(9, 0, 9, 0);
    auto* preview = new QLabel(Translate(TEXT_KEY("Emap.Preview")), mid);
    preview->setObjectName(QStringLiteral("label"));
    QFont bold = preview->font();
    bold.setPointSize(10);
    bold.setBold(true);
    preview->setFont(bold);
    midRow->addWidget(preview);
    auto* hint =
        new QLabel(Translate(TEXT_KEY("(Emap.Please drag the picture to emap for adding hot point)")), mid);
    hint->setObjectName(QStringLiteral("label_2"));
    QFont plain = hint->font();
    plain.setPointSize(9);
    hint->setFont(plain);
    midRow->addWidget(hint, 1);
    newMapSource = new QToolButton(mid);
    newMapSource->setObjectName(QStringLiteral("newMapSource"));
    newMapSource->setFixedSize(86, 23);
    newMapSource->setText(Translate(TEXT_KEY("Emap.Add picture")));
    midRow->addWidget(newMapSource);
    rows->addWidget(mid);

    // Third row: the picture list.
    auto* listRow = new QWidget(central);
    listRow->setObjectName(QStringLiteral("widget_2"));
    listRow->setFixedHeight(140);
    auto* listLayout = new QHBoxLayout(listRow);
    listLayout->setObjectName(QStringLiteral("horizontalLayout_5"));
    listLayout->setSpacing(0);
    listLayout->setContentsMargins(0, 0, 0, 0);
    mapSourceList = new CListWidgetWithDrag(listRow);
    mapSourceList->setObjectName(QStringLiteral("mapSourceList"));
    mapSourceList->setFixedHeight(140);
    mapSourceList->setViewMode(QListView::IconMode);
    mapSourceList->setIconSize(kIconSize);
    mapSourceList->setMovement(QListView::Static);
    mapSourceList->setResizeMode(QListView::Adjust);
    mapSourceList->setSpacing(12);
    // The list's built-in drag is off; dragging goes through CListWidgetWithDrag's own QDrag
    // instead.
    mapSourceList->setDragEnabled(false);
    listLayout->addWidget(mapSourceList);
    rows->addWidget(listRow);

    // Fourth row: Save, Clear, Restore.
    auto* bottom = new QWidget(central);
    bottom->setObjectName(QStringLiteral("bottom"));
    bottom->setMinimumHeight(35);
    auto* buttons = new QHBoxLayout(bottom);
    buttons->setObjectName(QStringLiteral("horizontalLayout_3"));
    buttons->setSpacing(6);
    buttons->setContentsMargins(9, 0, 9, 0);
    buttons->addStretch();
    // Each bottom button is a fixed 100 x 24 with translated text, added after the stretch so the
    // row sits on the right.
    auto button = [bottom, buttons](const char* name, const char* key) {
        auto* b = new QToolButton(bottom);
        b->setObjectName(QLatin1String(name));
        b->setFixedSize(100, 24);
        b->setText(Translate(key));
        buttons->addWidget(b);
        return b;
    };
    saveBtn = button("saveBtn", TEXT_KEY("Emap.Save"));
    clearBtn = button("clearBtn", TEXT_KEY("Emap.Clear"));
    backBtn = button("backBtn", TEXT_KEY("Emap.Recover"));
    rows->addWidget(bottom);
}

void CEMapEditPage::load()
{
    // The list's entries hold picture elements of the old document, so they go before it is
    // replaced.
    mapSourceList->clear();
    // The view's hot spots point into the document that is replaced: its maps go first.
    if (m_view)
        m_view->clearScenes(false);
    m_document = std::make_unique<EmapDocument>();
    // A damaged file is reported, but loading goes on and the page edits whatever the document
    // holds.
    if (m_document->Load() == EmapDocument::LoadResult::Damaged)
        ShowNotice(
            Translate(TEXT_KEY("Emap.The map file cannot be read; it is kept as it is and not saved over:")) +
            QLatin1Char('\n') + m_document->LoadError());
    // After the first picture element the loop takes every following sibling whatever its name;
    // addListEntry leaves out any whose picture cannot be read.
    for (XMLElement* img = m_document->ImgInfo()->FirstChildElement("IMG"); img;
         img = img->NextSiblingElement())
        addListEntry(img);
    // The view is made once; a later load hands it the new document's trees.
    if (!m_view) {
        m_view = new CMapView(true, this);
        m_view->setMapInfo(m_document->MapInfo(), m_document->ImgInfo());
        mapviewLayout->addWidget(m_view);
        m_view->setEmapWndIndex(kEditorWindow);
        connect(m_view, &CMapView::itemClickedItem, this, &CEMapEditPage::mapItemClicked);
        connect(m_view, &CMapView::mapChanged, this, &CEMapEditPage::onMapChanged);
    } else {
        m_view->setMapInfo(m_document->MapInfo(), m_document->ImgInfo());
    }
}

void CEMapEditPage::addListEntry(XMLElement* img)
{
    const QPixmap picture = LoadPicture(img);
    // A picture that cannot be read gets no list entry, though its element stays in the document.
    if (picture.isNull())
        return;
    // The icon is stretched to 130 x 90 whatever the picture's shape, and the entry keeps a
    // pointer to its element.
    auto* entry =
        new CMyListWidgetItem(QIcon(picture.scaled(kIconSize, Qt::IgnoreAspectRatio, Qt::FastTransformation)),
                              EmapText(img, "name"), img);
    entry->setToolTip(EmapText(img, "desc"));
    entry->setSizeHint(kEntrySize);
    mapSourceList->addItem(entry);
}

void CEMapEditPage::on_newMapSource_clicked()
{
    CEditMapSources dialog;
    if (dialog.exec() != QDialog::Accepted)
        return;
    // A refused add (null) changes nothing. A stored picture whose file cannot be read stays in
    // the document but is not listed and does not mark the page changed.
    XMLElement* img = m_document->AddPicture(dialog.name(), dialog.picture(), dialog.description());
    if (!img)
        return;
    if (!LoadPicture(img).isNull()) {
        addListEntry(img);
        m_changed = true;
    }
}

bool CEMapEditPage::on_saveBtn_clicked()
{
    if (!m_document)
        return false;
    QString error;
    bool saved = m_document->Save(&error);
    // Kept in memory for a later write: the maps are in use as edited, and the viewer reads them.
    const bool kept = !saved && UnwrittenFiles::Instance()->IsUnwritten(m_document->Path());
    // A save that worked and one that was kept both count as done: sig_updateMap is emitted and
    // m_changed cleared. Only a plain failure keeps m_changed, so the hide prompt asks again.
    if (saved || kept) {
        emit sig_updateMap();
        m_changed = false;
    }
    if (saved) {
        auto* notice = new CHintDialog(nullptr);
        notice->addHint(Translate(TEXT_KEY("Emap.save emap sucessfully!")), 0);
        notice->myShow();
    } else if (kept) {
        // A kept change reports success to the caller even though the file was not written.
        saved = true;
        CInformation box;
        box.setText(Translate(TEXT_KEY("Emap.The e-map could not be written to map.info (%1). The change is "
                                       "kept and written as soon as possible."))
                        .arg(LastStoreError()));
        box.exec();
    } else {
        CInformation box;
        box.setText(Translate(TEXT_KEY("Emap.The e-map could not be saved:")) + QLatin1Char('\n') + error);
        box.exec();
    }
    // The operation log gets an entry for every press, whether the save worked or not.
    CRecordIndex::PostOperationLog(Translate(TEXT_KEY("Emap.Edit emap configure!")));
    return saved;
}

void CEMapEditPage::on_clearBtn_clicked()
{
    // Clear empties only the map shown; with no map shown nothing changes and m_changed stays as
    // it is.
    if (CMapScene* scene = m_view ? m_view->currentScene() : nullptr) {
        scene->removeAll();
        m_changed = true;
    }
}

void CEMapEditPage::on_backBtn_clicked()
{
    // Recover needs a shown map, while restore itself also runs without one when the prompt drops
    // the edits.
    if (!m_view || !m_view->currentScene())
        return;
    restore();
}

void CEMapEditPage::restore()
{
    // -1 when no map is shown; the id is taken before load empties the view, and that map is shown
    // again afterwards.
    const int shown = m_view && m_view->currentScene() ? m_view->currentMapId() : -1;
    load();
    if (shown >= 0)
        m_view->showMap(shown);
    m_changed = false;
}

void CEMapEditPage::on_mapSourceList_itemActivated(QListWidgetItem* item)
{
    if (auto* entry = dynamic_cast<CMyListWidgetItem*>(item))
        switchMapScene(entry->element());
}

void CEMapEditPage::showMapName(const XMLElement* img, const char* missingKey)
{
    const QString name = EmapText(img, "name");
    m_leMapName->setText(name.isEmpty() ? Translate(missingKey) : name);
}

bool CEMapEditPage::switchMapScene(XMLElement* pMapSource)
{
    // The new map element is made in the document but not attached, and it is deleted again when
    // the view refuses the switch.
    if (!pMapSource || !EmapHas(pMapSource, "id"))
        return false;
    XMLElement* scene = m_document->Xml().NewElement("SCENE");
    scene->SetAttribute("id", EmapInt(pMapSource, "id"));
    if (!m_view->switchMapScene(scene)) {
        m_document->Xml().DeleteNode(scene);
        return false;
    }
    showMapName(pMapSource, TEXT_KEY("Emap.get map's name failed!"));
    return true;
}

void CEMapEditPage::mapItemClicked(CMapLabelItem* item)
{
    // Only a Ctrl-click on a link hot spot with an id follows the link; plain clicks do nothing
    // here.
    if (!item || !(QApplication::keyboardModifiers() & Qt::ControlModifier))
        return;
    XMLElement* element = item->element();
    if (!element || std::strcmp(element->Name(), "IIMG") != 0 || !EmapHas(element, "id"))
        return;
    // When the linked picture no longer exists, the user is asked; a result of 1 removes the hot
    // spot from the shown map.
    if (XMLElement* img = m_view->findImage(EmapInt(element, "id"))) {
        XMLElement* scene = m_document->Xml().NewElement("SCENE");
        scene->SetAttribute("id", EmapInt(img, "id"));
        if (!m_view->switchMapScene(scene)) {
            m_document->Xml().DeleteNode(scene);
            return;
        }
        showMapName(img, TEXT_KEY("Emap.Get map's name failed!"));
        return;
    }
    CInformation box;
    box.showCancel();
    box.setText(Translate(TEXT_KEY("Tip.Map source error!")));
    if (box.exec() == 1 && m_view->currentScene())
        m_view->currentScene()->removeSpot(item);
}

void CEMapEditPage::listItemRclicked(CMyListWidgetItem*)
{
    QMenu menu(this);
    QAction* remove = menu.addAction(Translate(TEXT_KEY("Emap.remove it")));
    // The action removes the list's current entry, which the right press made current before
    // itemRclicked was emitted.
    connect(remove, &QAction::triggered, this, &CEMapEditPage::removeMapSource);
    menu.exec(QCursor::pos());
}

void CEMapEditPage::removeMapSource()
{
    auto* entry = dynamic_cast<CMyListWidgetItem*>(mapSourceList->currentItem());
    if (!entry)
        return;
    XMLElement* img = entry->element();
    // The picture's map goes from the view first, then the list entry that points at the element,
    // and only then the element itself, so nothing is left pointing at a deleted element.
    if (EmapHas(img, "id"))
        m_view->removeMapScene(EmapInt(img, "id"));
    delete entry;
    m_document->ImgInfo()->DeleteChild(img);
    m_changed = true;
}

void CEMapEditPage::onMapChanged()
{
    m_changed = true;
}

void CEMapEditPage::slot_delDevice(long devId, long)
{
    // The device is still known while its deletion is announced: its hot spots go by its id.
    if (m_view)
        m_view->removeDeviceSpots(int(devId));
}

void CEMapEditPage::onShowWaringMesaage()
{
    // The user is asked only when there are unsaved edits; a result of 1 saves, any other drops
    // the edits by reloading the file.
    if (!m_changed)
        return;
    CInformation box;
    box.showCancel();
    box.setText(Translate(TEXT_KEY("Emap.The map setting has changed,do you want to save now?")));
    if (box.exec() == 1)
        on_saveBtn_clicked(); // a failed save says so and keeps the edits: asked again next time
    else
        restore(); // dropped: pictures added while no map was shown as well
}

void CEMapEditPage::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    // A minimised window hides its pages too (spontaneously): that leaves nothing.
    if (event->spontaneous() || !m_changed)
        return;
    // Asked once the tab change is done; a page moved into another window is shown there again by
    // then and stays as it is.
    QTimer::singleShot(0, this, [this] {
        if (!isVisible())
            onShowWaringMesaage();
    });
}
