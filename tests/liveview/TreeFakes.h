#pragma once
// The main frame as the live page's device tree sees it: TreeRecordingFrame is the IMainFrame that keeps
// every posted message and active-window call. The device, group and login changes reach the tree
// through the data notifier (DataNotifier.h). GUI thread only.
#include <QObject>
#include <vector>

#include "IMainFrame.h"
#include "Inner_Msg_t.h"

class TreeRecordingFrame : public IMainFrame {
public:
    TreeRecordingFrame() { SetMainFrame(this); }
    ~TreeRecordingFrame() override { SetMainFrame(nullptr); }

    int PostLogicMsg(Inner_Msg_t* msg) override
    {
        posted.push_back(*msg);
        return 0;
    }
    void SetChannelImage(int, int, int, int, int) override {}
    void setActiceWnd(int wndCode) override { activated.push_back(wndCode); }

    // The posted messages with the id.
    std::vector<Inner_Msg_t> WithId(int id) const
    {
        std::vector<Inner_Msg_t> out;
        for (const Inner_Msg_t& m : posted)
            if (m.id == id)
                out.push_back(m);
        return out;
    }
    void Clear()
    {
        posted.clear();
        activated.clear();
    }

    std::vector<Inner_Msg_t> posted;
    std::vector<int> activated;
};
