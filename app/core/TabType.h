#pragma once
// The page kinds of the tab windows. Every kind but the home tab is a page of the registry
// (CGuiCenter::PageType has the same numbers); values 1, 3, 4 and 6 name no page.
enum tab_type : int {
    kTabHome = 0,
    kTabLiveView = 2,
    kTabEvent = 5,
    kTabPlayback = 7,
    kTabEmap = 8,
    kTabLog = 9,
    kTabDeviceCfg = 10,
    kTabUsers = 11,
    kTabDevices = 12,
    kTabTourTask = 13,
    kTabEventCfg = 14,
    kTabRecordPlan = 15,
};
