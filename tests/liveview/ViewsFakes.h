#pragma once
// What the view tests put in place of the logic layer and the program's data folder: the fakes of
// LogicFakes.h, read the way the view tests look at them, and a scratch data folder with the data
// manager, the application context and the view store inside it. The view trees reload on the data
// notifier's sig_ViewsChanged (DataNotifier.h).
#include <QStringList>
#include <memory>
#include <vector>

#include "CAppContext.h"
#include "CRealPlayHandle.h"
#include "DeviceRecords.h"
#include "FieldText.h"
#include "LogicFakes.h"
#include "LogicTestData.h"
#include "XMLViewInfo.h"

// The logic layer's fakes as the view code reaches them: the requests posted (id and device), the
// live service's window titles and messages ("window type text") and reconnect starts, and the main
// window's port with the group names added and the groups edited ("id name").
class ViewFrame {
public:
    struct Post {
        int id;
        int devId;
    };
    std::vector<Post> Posts()
    {
        std::vector<Post> out;
        for (const Inner_Msg_t& m : requests.Posted())
            out.push_back({m.id, int(m.param[6])});
        return out;
    }
    QStringList Titles() { return live.Texts("SetWndTitle"); }
    QStringList Messages() { return live.Texts("SetWndMessage"); }
    int ReconnectStarts() { return int(live.Calls("startReconnectTimer").size()); }
    // The notices' texts.
    QStringList Tips()
    {
        QStringList out;
        for (const FakeLiveService::Call& c : live.Calls("showTipMessage"))
            out << c.text;
        return out;
    }
    QStringList OrgNames()
    {
        QStringList out;
        for (const ORG_INFO& org : main.added)
            out << QString::fromStdString(FieldString(org.szOrgName));
        return out;
    }
    QStringList Edited()
    {
        QStringList out;
        for (const ORG_INFO& org : main.edited)
            out << QStringLiteral("%1 %2")
                       .arg(org.nOrgID)
                       .arg(QString::fromStdString(FieldString(org.szOrgName)));
        return out;
    }

    FakeRequestEntry requests;
    FakeLiveService live;
    FakeMainFrame main;
};

// A scratch installation with the root group, an empty view store and a fresh application context;
// the live request handle is dropped afterwards.
class ViewsData {
public:
    ViewsData()
    {
        CAppContext::Destroy();
        m_data = std::make_unique<LogicTestData>();
        CAppContext::GetInstance();
    }
    ~ViewsData()
    {
        CRealPlayHandle::DestroyInstance();
        m_data.reset();
        CAppContext::Destroy();
    }

private:
    std::unique_ptr<LogicTestData> m_data;
};
