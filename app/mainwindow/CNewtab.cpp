/*
 * Builds a scrolling grid that holds three framed groups of fixed height, each with a title, a
 * hover label and a horizontal tile row, taking names and geometry from kGroupForms. It then walks
 * NewTabTiles::All() and adds a CPictureToolButton to its group's row for each tile the user may
 * open. Each button is tagged with the tile's index in All() through kTileProperty. The three
 * slots find the sending tile from that property through TileOf: resting shows its description in
 * its group's hover label, leaving clears all labels, and a click emits sig_TabOpen with its type.
 * m_hover is filled in the constructor and read by the slots.
 */
#include "CNewtab.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QSpacerItem>
#include <QVBoxLayout>

#include "CAppContext.h"
#include "CInitLanguage.h"
#include "CPictureToolButton.h"
#include "UserRights.h"

namespace {

// Object names and fixed geometry of a group frame's children.
struct GroupForm {
    // Object names of the frame and of its title, hover label, row widget and row layout.
    const char* frame;
    const char* title;
    const char* hover;
    const char* row;
    const char* rowLayout;
    // titleWidth, hoverRect and rowWidth size children placed by absolute geometry inside the
    // frame; gridRow is the grid row the frame takes in column 1.
    int titleWidth;
    QRect hoverRect;
    int rowWidth;
    int gridRow;
};

// Indexed in NewTabTiles::Group order: entry g is cast to that enum for the group title.
const GroupForm kGroupForms[NewTabTiles::kGroups] = {
    {"frame_Operation", "lable_Operation_title", "lable_Operation_hover", "layoutWidget2", "horizontalLayout",
     131, QRect(20, 170, 711, 21), 831, 1},
    {"frame_Seach", "label_Seach_title", "label_Seach_hover", "layoutWidget", "horizontalLayout_2", 131,
     QRect(20, 176, 751, 20), 841, 4},
    {"frame_Configration", "label_Configration_title", "label_Configration_hover", "layoutWidget1",
     "horizontalLayout_3", 141, QRect(20, 170, 751, 21), 848, 7},
};

const char* const kTileProperty = "newTabTile"; // index into NewTabTiles::All()

} // namespace

CNewtab::CNewtab(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("CnewtabClass"));
    resize(955, 722);
    auto* outer = new QVBoxLayout(this);
    outer->setObjectName(QStringLiteral("verticalLayout"));
    outer->setSpacing(0);
    outer->setContentsMargins(0, 0, 0, 0);
    // The groups keep their fixed heights; a window too low for all three scrolls them instead of
    // laying them over each other.
    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("newTabScroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    outer->addWidget(scroll);
    auto* central = new QWidget;
    central->setObjectName(QStringLiteral("centralWidget"));
    scroll->setWidget(central);
    auto* grid = new QGridLayout(central);
    grid->setObjectName(QStringLiteral("gridLayout"));
    grid->setSpacing(6);
    grid->setContentsMargins(11, 11, 11, 11);
    // Expanding spacers in column 1 (rows 0, 2-3 and 6) and in columns 0 and 2 (rows 1-8) centre
    // the frames at grid rows 1, 4 and 7.
    grid->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum), 0, 1);
    grid->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum), 2, 1, 2, 1);
    grid->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum), 6, 1);
    grid->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding), 1, 0, 8, 1);
    grid->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding), 1, 2, 8, 1);

    const CAppContext* ctx = CAppContext::GetInstance();
    const CInitLanguage* language = CInitLanguage::GetInstance();
    QHBoxLayout* rows[NewTabTiles::kGroups] = {};
    for (int g = 0; g < NewTabTiles::kGroups; ++g) {
        const GroupForm& form = kGroupForms[g];
        auto* frame = new QFrame(central);
        frame->setObjectName(QLatin1String(form.frame));
        frame->setFrameShape(QFrame::StyledPanel);
        frame->setFrameShadow(QFrame::Raised);
        frame->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        // Equal minimum and maximum pin every frame at 200 pixels, so the grid moves the frames
        // but never stretches them.
        frame->setMinimumHeight(kFrameHeightPx);
        frame->setMaximumHeight(kFrameHeightPx);
        grid->addWidget(frame, form.gridRow, 1);

        auto* title = new QLabel(frame);
        title->setObjectName(QLatin1String(form.title));
        // Title, hover label and row are placed with setGeometry rather than a layout, so their
        // positions stay fixed whatever the frame's width.
        title->setGeometry(0, 0, form.titleWidth, 31);
        title->setText(language->Translate(NewTabTiles::GroupTitleKey(static_cast<NewTabTiles::Group>(g))));

        m_hover[g] = new QLabel(frame);
        m_hover[g]->setObjectName(QLatin1String(form.hover));
        m_hover[g]->setGeometry(form.hoverRect);
        QFont hoverFont = m_hover[g]->font();
        hoverFont.setFamily(QStringLiteral("微软雅黑"));
        m_hover[g]->setFont(hoverFont);

        auto* row = new QWidget(frame);
        row->setObjectName(QLatin1String(form.row));
        row->setGeometry(50, 40, form.rowWidth, 123);
        // The row layout's parent widget is found again below through parentWidget() when tiles
        // are added.
        rows[g] = new QHBoxLayout(row);
        rows[g]->setObjectName(QLatin1String(form.rowLayout));
        rows[g]->setSpacing(20);
        rows[g]->setContentsMargins(0, 0, 0, 0);
    }

    // Only the tiles the mask allows are made: a missing tile takes no room, so the rest of its
    // row stands at the left end.
    const QVector<NewTabTiles::Tile>& all = NewTabTiles::All();
    for (int i = 0; i < all.size(); ++i) {
        const NewTabTiles::Tile& tile = all[i];
        if (!UserRights::MayOpenPage(tile.type))
            continue;
        auto* button = new CPictureToolButton(rows[tile.group]->parentWidget());
        button->setObjectName(QLatin1String(tile.objectName));
        button->setMinimumSize(kTileSidePx, kTileSidePx);
        // Stores the index in All(), not the position among the buttons made, so a skipped tile
        // does not shift the lookup in TileOf.
        button->setProperty(kTileProperty, i);
        // The picture path is the skin path followed directly by the tile's picture string.
        button->setImage(ctx->strSkinPath + QLatin1String(tile.picture));
        button->setText(language->Translate(tile.captionKey));
        rows[tile.group]->addWidget(button);
        connect(button, &CPictureToolButton::sig_mousestay, this, &CNewtab::slot_tabstay);
        connect(button, &CPictureToolButton::sig_mouseleave, this, &CNewtab::slot_tableave);
        connect(button, &CPictureToolButton::clicked, this, &CNewtab::slot_tabclick);
    }
    // Added after the tiles so that the spacer takes the spare width at the right end of each row.
    for (QHBoxLayout* row : rows)
        row->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
}

CNewtab::~CNewtab() = default;

// A null sender, as in a direct call, or a missing or out-of-range property gives null. For
// example, index 5 with an All() of size 5 gives null, and the calling slot then does nothing.
const NewTabTiles::Tile* CNewtab::TileOf(QObject* sender) const
{
    const QVariant index = sender ? sender->property(kTileProperty) : QVariant();
    const QVector<NewTabTiles::Tile>& all = NewTabTiles::All();
    if (!index.isValid() || index.toInt() < 0 || index.toInt() >= all.size())
        return nullptr;
    return &all[index.toInt()];
}

void CNewtab::slot_tabstay()
{
    // The tile's group selects the hover label, so the description appears only under the group
    // that holds the tile.
    if (const NewTabTiles::Tile* tile = TileOf(sender()))
        m_hover[tile->group]->setText(CInitLanguage::GetInstance()->Translate(tile->descriptionKey));
}

void CNewtab::slot_tableave()
{
    // Clears all three labels whichever tile was left.
    for (QLabel* label : m_hover)
        label->clear();
}

void CNewtab::slot_tabclick()
{
    if (const NewTabTiles::Tile* tile = TileOf(sender()))
        emit sig_TabOpen(tile->type);
}
