#pragma once
// The device list page's tests: an installation tree with a skin and a data folder holding only the
// root group, loaded into a fresh data manager, with the administrator's rights; helpers that store
// groups and devices and read the operation-log entries posted into the GUI queue. EditsFrame is the
// main window's port over the real device edits (DeviceEdits), with the logic layer's requests
// taken by a FakeRequestEntry.
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QtTest>
#include <cstring>
#include <functional>

#include "CAppContext.h"
#include "CDataManager.h"
#include "DeviceEdits.h"
#include "FieldText.h"
#include "IMainFrame.h"
#include "LogicFakes.h"
#include "LogicTestData.h"
#include "ScratchData.h"
#include "SkinFixture.h"

class DevicesFixture : public SkinFixture {
public:
    explicit DevicesFixture(int style = 1, bool english = false) : SkinFixture(style, english)
    {
        CDataManager* mgr = LoadScratchData(Tree(), kRootOnlyDataXml);
        QVERIFY(mgr);
        Context()->nUserRight = 0xFFFF;
        TakeOperationLogs();
    }
    ~DevicesFixture() { CDataManager::DestroyInstance(); }

    static int AddGroup(const char* name, int parent = 0)
    {
        ORG_INFO org;
        org.nParentID = parent;
        CopyUtf8Field(org.szOrgName, name);
        return CDataManager::GetInstance()->AddOrg(&org);
    }

    struct Spec {
        const char* address = "10.0.0.1";
        int port = 8000;
        int group = 0;
        const char* name = "";
        int model = 0;
        const char* mac = "";
        int family = 1;
        int type = 1;
        const char* user = "admin";
        const char* password = "admin";
    };
    // The new device's id (> 0).
    static int AddDevice(const Spec& s)
    {
        DEVICE_INFO d;
        CopyUtf8Field(d.szDevIP, s.address);
        CopyUtf8Field(d.szDevName, s.name);
        CopyUtf8Field(d.szMac, s.mac);
        CopyUtf8Field(d.szUserName, s.user);
        CopyUtf8Field(d.szPassWord, s.password);
        d.dwPort = s.port;
        d.nOrgID = s.group;
        d.Model = s.model;
        d.devcFac = s.family;
        d.devcType = s.type;
        return CDataManager::GetInstance()->AddDevice(d);
    }
    static int AddDevice(const char* address, int group = 0)
    {
        Spec s;
        s.address = address;
        s.group = group;
        return AddDevice(s);
    }

    // Sets the login fields of a stored device, as the login module would.
    static void SetLogin(int devId, int handle, int state)
    {
        CDataManager* mgr = CDataManager::GetInstance();
        DeviceRef dev(mgr->GetDevice(devId));
        QVERIFY(dev);
        mgr->Lock();
        dev->lLoginHandle = handle;
        dev->nLoginState = state;
        mgr->Unlock();
    }

    static int DeviceCount()
    {
        CDataManager* mgr = CDataManager::GetInstance();
        int n = 0;
        for (DEVICE_INFO* d = mgr->GetFirstDevice(); d;) {
            const int id = d->nDevID;
            d->Release();
            ++n;
            d = mgr->GetNextDevice(id);
        }
        return n;
    }

    // The texts of the operation-log entries in the GUI queue (taken out of it), in order.
    static QStringList TakeOperationLogs()
    {
        QStringList texts;
        Inner_Msg_t msg;
        while (CAppContext::GetInstance()->PopGuiMessage(&msg) == 0) {
            if (msg.id == 5 && msg.param[1] == 10 && msg.kind == MSG_KIND_NOTIFY && msg.param[7] > 0)
                texts << QString::fromUtf8(msg.text1);
        }
        return texts;
    }
};

// Reads and closes the import's outcome when it names refused rows (the progress dialog's outcome
// view): its text and its lines, once; looks every 10 ms while it lives.
class ImportOutcomeReader : public QObject {
public:
    explicit ImportOutcomeReader(QWidget* page, std::function<void(QWidget*)> onShown = {})
        : m_onShown(std::move(onShown))
    {
        connect(&m_timer, &QTimer::timeout, this, [this, page] {
            auto* lines = page->findChild<QPlainTextEdit*>(QStringLiteral("listRefused"));
            if (!lines || !lines->isVisible() || seen)
                return;
            QWidget* dialog = lines->window();
            seen = true;
            text = dialog->findChild<QLabel*>(QStringLiteral("labProgress"))->text();
            refused = lines->toPlainText().split(QLatin1Char('\n'));
            if (m_onShown)
                m_onShown(dialog);
            dialog->findChild<QPushButton*>(QStringLiteral("btnCancel"))->click();
        });
        m_timer.start(10);
    }

    bool seen = false;
    QString text;
    QStringList refused;

private:
    QTimer m_timer;
    std::function<void(QWidget*)> m_onShown;
};

// The main window's port over the real device edits; remote configuration is recorded.
class EditsFrame : public IMainFrame {
public:
    EditsFrame() : m_port(this) {}

    int AddDevice(DEVICE_INFO device) override { return edits.AddDevice(device); }
    std::vector<int> AddDevices(const std::vector<DEVICE_INFO>& devices) override
    {
        ++batches;
        return edits.AddDevices(devices);
    }
    int ModifyDevice(DEVICE_INFO device) override { return edits.ModifyDevice(device); }
    void DelDevice(DEVICE_INFO device) override
    {
        deleted << device.nDevID;
        edits.DelDevice(device);
    }
    int AddGroupOrg(ORG_INFO* org) override { return edits.AddGroupOrg(org); }
    int EditGroupOrg(ORG_INFO org) override { return edits.EditGroupOrg(org); }
    int DelGroupOrg(ORG_INFO org) override { return edits.DelGroupOrg(org); }
    void ShowRemoteConfigure(int devId) override { remoteConfigured << devId; }

    FakeRequestEntry requests; // the logic layer's requests and notifications, in order
    DeviceEdits edits;
    QList<int> deleted;          // ids handed to DelDevice, in order
    QList<int> remoteConfigured; // ids handed to ShowRemoteConfigure
    int batches = 0;             // calls of AddDevices

private:
    LogicPort<IMainFrame>::Registration m_port;
};
