#pragma once
// What the view tests put in place of the main window and the program's data folder: a main frame
// that records what the view code asks of it, registered as the frame (IMainFrame); and a scratch
// data folder with the data manager, the application context and the view store inside it. The view
// trees reload on the data notifier's sig_ViewsChanged (DataNotifier.h).
#include <QObject>
#include <QStringList>
#include <memory>
#include <vector>

#include "CAppContext.h"
#include "CRealPlayHandle.h"
#include "DeviceRecords.h"
#include "FieldText.h"
#include "IMainFrame.h"
#include "LogicTestData.h"
#include "XMLViewInfo.h"

class FakeViewFrame : public IMainFrame {
public:
    FakeViewFrame() { SetMainFrame(this); }
    ~FakeViewFrame() override { SetMainFrame(nullptr); }

    int PostLogicMsg(Inner_Msg_t* msg) override
    {
        posts.push_back({msg->id, int(msg->param[6])});
        return 0;
    }
    void SetChannelImage(int, int, int, int, int) override {}
    void SetWndMessage(int wnd, int type, const QString& text) override
    {
        messages << QStringLiteral("%1 %2 %3").arg(wnd).arg(type).arg(text);
    }
    void SetWndTitle(int wnd, int type, const QString& title) override
    {
        titles << QStringLiteral("%1 %2 %3").arg(wnd).arg(type).arg(title);
    }
    void startReconnectTimer() override { ++reconnectStarts; }
    void showTipMessage(const QString& text, bool, int) override { tips << text; }
    int AddGroupOrg(ORG_INFO* org) override
    {
        orgNames << QString::fromStdString(FieldString(org->szOrgName));
        return addGroupResult;
    }
    int EditGroupOrg(ORG_INFO org) override
    {
        edited << QStringLiteral("%1 %2")
                      .arg(org.nOrgID)
                      .arg(QString::fromStdString(FieldString(org.szOrgName)));
        return 0;
    }

    struct Post {
        int id;
        int devId;
    };
    std::vector<Post> posts;
    QStringList messages, titles, orgNames, edited, tips;
    int reconnectStarts = 0;
    int addGroupResult = 0;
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
