#pragma once
// Stand-ins for the main window as the live page's device tree sees it: TreeWindowSignals declares
// the main window's tree signals under their signatures (set it as MainWindowObject), and
// TreeRecordingFrame is the IMainFrame that keeps every posted message and active-window call and
// announces moves through those signals as the main window does. A test that uses them lists this
// header among its sources, so that it is moc'ed. GUI thread only.
#include <QObject>
#include <QTreeWidgetItem>
#include <vector>

#include "IMainFrame.h"
#include "Inner_Msg_t.h"

class TreeWindowSignals : public QObject {
    Q_OBJECT
signals:
    void sig_OnLogicMsgNotify(Inner_Msg_t msg);
    void sig_SetDevImage(long devId, int image, bool ipc);
    void sig_SetChannelImage(long devId, int channel, int image, bool ipc, bool alarm);
    void sig_CreateDevChannelItem(QTreeWidgetItem* item, long devId, int a, int b, bool c);
    void sig_AddGroupOrg(long orgId);
    void sig_EditGroupOrg(long orgId);
    void sig_DropGroup(long childId, long parentId);
    void sig_AddDevice(long devId);
    void sig_UpdateDevice(long devId);
    void sig_DropDevice(long devId, long orgId);
    void sig_DelDevTreeItem(long devId, bool removeItem);
    void sig_DelOrgItem(long orgId, bool removeItem);
};

// A video window as the tree sees it: the drop of a tree item on a pane.
class TreeDropSource : public QObject {
    Q_OBJECT
signals:
    void sig_DragEvent(QTreeWidgetItem* item, int nWndIndex);
};

class TreeRecordingFrame : public IMainFrame {
public:
    explicit TreeRecordingFrame(TreeWindowSignals* window) : m_window(window) { SetMainFrame(this); }
    ~TreeRecordingFrame() override { SetMainFrame(nullptr); }

    int PostLogicMsg(Inner_Msg_t* msg) override
    {
        posted.push_back(*msg);
        return 0;
    }
    void SetChannelImage(int, int, int, int, int) override {}
    void setActiceWnd(int wndCode) override { activated.push_back(wndCode); }
    void DropDevice(int devId, int orgId) override { emit m_window->sig_DropDevice(devId, orgId); }
    void DropGroup(int child, int parent) override { emit m_window->sig_DropGroup(child, parent); }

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

private:
    TreeWindowSignals* m_window;
};
