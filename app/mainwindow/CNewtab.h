#pragma once
// The new-tab launcher: the page of a freshly added tab. Picture tiles for the main pages stand in
// three framed groups (Operation, Search, Configuration); resting on a tile shows its description
// under its group, a click emits sig_TabOpen with the tile's page kind. The tiles shown are the pages
// the logged-in user may open (UserRights::MayOpenPage), asked once here: a launcher keeps the tiles
// it was built with. The launcher never changes its own tab.
//
// The owner (a tab window) creates it, inserts it as a tab, makes that tab current and connects
// sig_TabOpen to its own slot_TabOpen. GUI thread only.
#include <QWidget>

#include "NewTabTiles.h"
#include "TabType.h"

class CPictureToolButton;
class QLabel;

class CNewtab : public QWidget {
    Q_OBJECT
public:
    static constexpr int kFrameHeightPx = 200;
    static constexpr int kTileSidePx = 121;

    explicit CNewtab(QWidget* parent = nullptr);
    ~CNewtab() override;

    // The hover label of a group (tests and the owner's look).
    QLabel* HoverLabel(NewTabTiles::Group group) const { return m_hover[group]; }

signals:
    // Once per click on a tile.
    void sig_TabOpen(tab_type type);

public slots:
    // Connected to every tile's sig_mousestay(): the sender's description under its group.
    void slot_tabstay();
    // Connected to every tile's sig_mouseleave(): all three descriptions cleared.
    void slot_tableave();
    // Connected to every tile's clicked(): sig_TabOpen with the sender's page kind.
    void slot_tabclick();

private:
    const NewTabTiles::Tile* TileOf(QObject* sender) const;

    QLabel* m_hover[NewTabTiles::kGroups] = {};
};
