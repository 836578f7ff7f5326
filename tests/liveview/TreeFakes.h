#pragma once
// The logic layer's fakes (LogicFakes.h) as the live page's device tree tests use them: the requests
// posted, the live windows made active, and the
// main window's port. The device and group changes reach the tree through the data notifier
// (DataNotifier.h). GUI thread only.
#include <vector>

#include "Inner_Msg_t.h"
#include "LogicFakes.h"

class TreeFrame {
public:
    // The posted messages with the id.
    std::vector<Inner_Msg_t> WithId(int id) { return requests.Posted(id); }
    // The window codes made active, in order.
    std::vector<int> Activated()
    {
        std::vector<int> out;
        for (const FakeLiveService::Call& c : live.Calls("setActiceWnd"))
            out.push_back(int(c.args.at(0)));
        return out;
    }
    std::vector<Inner_Msg_t> Posted() { return requests.Posted(); }
    void Clear()
    {
        requests.Clear();
        live.Clear();
    }

    FakeRequestEntry requests;
    FakeLiveService live;
    FakeMainFrame main;
};
