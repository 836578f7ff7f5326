#pragma once
// The tiles of the new-tab launcher as plain data: their groups, captions, pictures, the description
// shown on hover and the page kind a click opens; the menu-rights bit that shows a tile is the one its
// page needs (UserRights::PageRightBit). The launcher (CNewtab) builds its rows from this table; tests
// check the mask rule without widgets.
#include <QString>
#include <QVector>

#include "TabType.h"

namespace NewTabTiles {

enum Group { kOperation = 0, kSearch = 1, kConfiguration = 2 };
constexpr int kGroups = 3;

struct Tile {
    const char* objectName; // the tile button's object name
    Group group;
    const char* captionKey;
    const char* picture; // appended to the skin folder; no suffix (the loader tries the image ones)
    const char* descriptionKey;
    tab_type type; // page kind a click asks for
};

// All ten tiles, in row order within each group.
const QVector<Tile>& All();
// The tiles a menu-rights mask shows, in the same order (a clear bit hides its tile).
QVector<Tile> Visible(int rightsMask);
// The title key of a group.
const char* GroupTitleKey(Group group);

} // namespace NewTabTiles
