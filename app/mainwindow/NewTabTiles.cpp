/*
 * Holds the launcher's ten tiles as one static table and derives from it the tiles a rights mask
 * shows and each group's title key. All builds the table on its first call and hands out the same
 * vector afterwards. Visible filters a copy of it in table order, so the launcher's row order
 * follows the entries below.
 */
#include "NewTabTiles.h"

#include "TextKey.h"
#include "UserRights.h"

namespace NewTabTiles {

// The function-local static is initialised once, on the first call, and lives to program end, so
// callers may keep the returned reference.
const QVector<Tile>& All()
{
    // Keys stay whole literals on one line each: the build collects them into the language file.
    // clang-format off
    static const QVector<Tile> tiles = {
        {"LiveView", kOperation, TEXT_KEY("NewTab.Live View"), "/Newtab/LiveView",
         TEXT_KEY("NewTab.The channel group liveview operation. Here you can record, snapshot and realize PTZ operation."),
         kTabLiveView},
        {"Event", kOperation, TEXT_KEY("NewTab.Event"), "/Newtab/Event",
         TEXT_KEY("NewTab.Real-time display device upload alarm information."), kTabEvent},
        {"Playback", kSearch, TEXT_KEY("NewTab.Playback"), "/Newtab/Playback",
         TEXT_KEY("NewTab.Search and playback remote video files of the channel group, and export operation."),
         kTabPlayback},
        {"E_Map", kSearch, TEXT_KEY("NewTab.E-Map"), "/Newtab/Map", TEXT_KEY("NewTab.set E-Map"), kTabEmap},
        {"Log", kSearch, TEXT_KEY("NewTab.Log"), "/Newtab/Log",
         TEXT_KEY("NewTab.Log search. It is to search client log and device log."), kTabLog},
        {"User", kConfiguration, TEXT_KEY("NewTab.User"), "/Newtab/User2",
         TEXT_KEY("NewTab.Add, delete, modify Zorvik users, roles, set user authorities and role authorities."),
         kTabUsers},
        {"Device", kConfiguration, TEXT_KEY("NewTab.Devices"), "/Newtab/Devices",
         TEXT_KEY("NewTab.Add,delete, modify device."), kTabDevices},
        {"TourTask", kConfiguration, TEXT_KEY("NewTab.Tour & Task"), "/Newtab/TourTask",
         TEXT_KEY("NewTab.Set tour task."), kTabTourTask},
        {"EventConfig", kConfiguration, TEXT_KEY("NewTab.Event Congfig"), "/Newtab/EventConfig",
         TEXT_KEY("NewTab.Device corresponding alarm setup. It includes alarm arm/disarm, alarm trigger and etc."),
         kTabEventCfg},
        {"RecordPlan", kConfiguration, TEXT_KEY("NewTab.Record Plan"), "/Newtab/RecordPlan",
         TEXT_KEY("NewTab.set Record Plan."), kTabRecordPlan},
    };
    // clang-format on
    return tiles;
}

QVector<Tile> Visible(int rightsMask)
{
    QVector<Tile> shown;
    // Each tile is tested against the right bit of the page it opens. A mask of 0 yields an empty
    // list, and a set bit that no tile uses changes nothing.
    for (const Tile& tile : All())
        if (rightsMask & UserRights::PageRightBit(tile.type))
            shown.push_back(tile);
    return shown;
}

const char* GroupTitleKey(Group group)
{
    // kConfiguration breaks out of the switch to the shared return below, which also answers any
    // value outside the enum.
    switch (group) {
    case kOperation:
        return TEXT_KEY("NewTab.Operation");
    case kSearch:
        return TEXT_KEY("NewTab.Seach");
    case kConfiguration:
        break;
    }
    return TEXT_KEY("NewTab.Configration");
}

} // namespace NewTabTiles
