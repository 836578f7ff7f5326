#pragma once
// Fakes of what the pages and the logic layer's handles reach, for tests of either side, one per
// service: FakeRequestEntry takes the requests (PostLogicMsg) in place of the main window,
// FakeLiveService records every emitter call of the live service (LiveService) and hands answers to
// the pages through its signals, FakeMainFrame is the main window's port (group edits, remote
// configuration), FakeAlarmService the alarm service on a routes table of its own. Each
// registers itself for its lifetime and takes itself back. Link zorvik_logic.
//
// Threads: construct and destroy on the test's (GUI) thread. Posts and emitter calls may come from any
// thread (the handles' answers run on a pump thread): everything recorded is guarded by the Waiter's
// mutex, and the Wait* functions wait on it with a bound.
#include <QString>
#include <QStringList>
#include <QTreeWidgetItem>
#include <functional>
#include <string>
#include <vector>

#include "AlarmService.h"
#include "CAppContext.h"
#include "CallbackWaiter.h"
#include "DeviceRecords.h"
#include "IMainFrame.h"
#include "LiveService.h"
#include "LogicRoutes.h"

// The request entry: keeps every message posted, in order. With numbering, a request (kind 0) gets
// its seq from the application context's request register, as the main window gives it; `forward`,
// when set, then takes the message (a router) and its result is returned.
class FakeRequestEntry {
public:
    explicit FakeRequestEntry(bool registerRequests = false, std::function<int(Inner_Msg_t*)> forward = {})
        : m_register(registerRequests), m_forward(std::move(forward))
    {
        LogicRoutes::Program().SetPoster([this](Inner_Msg_t* msg) { return Post(msg); });
    }
    ~FakeRequestEntry() { LogicRoutes::Program().SetPoster({}); }
    FakeRequestEntry(const FakeRequestEntry&) = delete;
    FakeRequestEntry& operator=(const FakeRequestEntry&) = delete;

    // The posted messages of an id (0: all), in order.
    std::vector<Inner_Msg_t> Posted(int id = 0)
    {
        std::lock_guard<std::mutex> lock(waiter.m);
        std::vector<Inner_Msg_t> out;
        for (const Inner_Msg_t& m : posted)
            if (id == 0 || m.id == id)
                out.push_back(m);
        return out;
    }
    void Clear()
    {
        std::lock_guard<std::mutex> lock(waiter.m);
        posted.clear();
    }
    bool WaitPosted(int id, size_t count = 1, int ms = 15000)
    {
        return waiter.waitFor(
            [&] {
                size_t n = 0;
                for (const Inner_Msg_t& m : posted)
                    n += m.id == id;
                return n >= count;
            },
            ms);
    }

    Waiter waiter;
    std::vector<Inner_Msg_t> posted;

private:
    int Post(Inner_Msg_t* msg)
    {
        if (m_register && msg->kind == MSG_KIND_REQUEST)
            CAppContext::GetInstance()->RegisterRequest(msg);
        waiter.update([&] { posted.push_back(*msg); });
        return m_forward ? m_forward(msg) : 0;
    }

    bool m_register;
    std::function<int(Inner_Msg_t*)> m_forward;
};

// The program's live service while it lives (made on construction, deleted on destruction), with a
// record of every emitter call: the emitter's name, its number arguments and its text (the window
// type of EnableRefresWnd and resetWnd, and LogoutDevice's and showTipMessage's flag, as the emitter
// took them).
class FakeLiveService {
public:
    struct Call {
        std::string name;
        std::vector<long long> args;
        QString text;
    };

    FakeLiveService() : live(LiveService::Instance())
    {
        auto on = [this](auto signal, const char* name) {
            QObject::connect(
                live, signal, live,
                [this, name](auto... args) { Record(name, {static_cast<long long>(args)...}); },
                Qt::DirectConnection);
        };
        auto onText = [this](auto signal, const char* name) {
            QObject::connect(
                live, signal, live,
                [this, name](int wnd, int type, const QString& text) {
                    Record(name, {wnd, type}, text);
                },
                Qt::DirectConnection);
        };
        on(&LiveService::sig_SetFunctionParam, "SetFunctionParam");
        // The window type chose the signal: recorded as the emitter's third argument again.
        auto refresh = [this](auto signal, int type) {
            QObject::connect(
                live, signal, live,
                [this, type](int wnd, bool on) {
                    Record("EnableRefresWnd", {wnd, on, type});
                },
                Qt::DirectConnection);
        };
        refresh(&LiveService::sig_EnableRefresWnd, LiveService::kLiveWnd);
        refresh(&LiveService::sig_PlaybackEnableRefresWnd, LiveService::kPlaybackWnd);
        refresh(&LiveService::sig_CFGEnableRefresWnd, LiveService::kConfigWnd);
        refresh(&LiveService::sig_EmapEnableRefresWnd, LiveService::kEmapWnd);
        auto reset = [this](auto signal, int type) {
            QObject::connect(
                live, signal, live,
                [this, type](int wnd) {
                    Record("resetWnd", {wnd, type});
                },
                Qt::DirectConnection);
        };
        reset(&LiveService::sig_resetWnd, LiveService::kLiveWnd);
        reset(&LiveService::sig_resetAlarmWnd, LiveService::kAlarmWnd);
        on(&LiveService::sig_RefreshWndBtnStatusOf, "RefreshWndBtnStatus");
        on(&LiveService::sig_freshRtMonitor, "freshRtMonitor");
        onText(&LiveService::sig_SetWndMessage, "SetWndMessage");
        onText(&LiveService::sig_SetWndTitle, "SetWndTitle");
        on(&LiveService::sig_setActiceWnd, "setActiceWnd");
        on(&LiveService::sig_SetWndBtnState, "SetWndBtnState");
        on(&LiveService::sig_SetDevImage, "SetDevImage");
        on(&LiveService::sig_SetChannelImage, "SetChannelImage");
        QObject::connect(
            live, &LiveService::sig_CreateDevChannelItem, live,
            [this](QTreeWidgetItem*, long devId, int channels, int extra, bool ipc) {
                Record("CreateDevChannelItem", {devId, channels, extra, ipc});
            },
            Qt::DirectConnection);
        on(&LiveService::sig_LoginDevice, "LoginDevice");
        QObject::connect(
            live, &LiveService::sig_LogoutDevice, live,
            [this](long devId, long orgId) {
                Record("LogoutDevice", {devId, orgId, 1});
            },
            Qt::DirectConnection);
        QObject::connect(
            live, &LiveService::sig_OnLogicMsgNotify, live,
            [this](const Inner_Msg_t& msg) { Record("OnLogicMsgNotify", {msg.id}); }, Qt::DirectConnection);
        on(&LiveService::sig_startReconnectTimer, "startReconnectTimer");
        on(&LiveService::sig_ChangeShowWnd, "ChangeShowWnd");
        QObject::connect(
            live, &LiveService::sig_showTipMessage, live,
            [this](const QString& text, int type) {
                Record("showTipMessage", {1, type}, text);
            },
            Qt::DirectConnection);
        QObject::connect(
            live, &LiveService::sig_showAlarmVideoDlg, live,
            [this](bool) { Record("showAlarmVideoDlg", {}); }, Qt::DirectConnection);
        on(&LiveService::sig_ShowEmap, "ShowEmap");
    }
    ~FakeLiveService() { LiveService::DestroyInstance(); }
    FakeLiveService(const FakeLiveService&) = delete;
    FakeLiveService& operator=(const FakeLiveService&) = delete;

    // The answer to a PTZ request as the dispatcher hands it on: the request as posted, the result.
    void AnswerPtz(const Inner_Msg_t& request, int result)
    {
        Inner_Msg_t answer = request;
        answer.kind = MSG_KIND_RESPONSE;
        answer.result = result;
        emit live->sig_ptzOnLogicMsgAck(request, answer);
    }

    std::vector<Call> Calls(const char* name = nullptr)
    {
        std::lock_guard<std::mutex> lock(waiter.m);
        std::vector<Call> out;
        for (const Call& c : calls)
            if (!name || c.name == name)
                out.push_back(c);
        return out;
    }
    bool Called(const char* name, const std::vector<long long>& args)
    {
        for (const Call& c : Calls(name))
            if (c.args == args)
                return true;
        return false;
    }
    // The texts of the calls of a name, "args... text" each.
    QStringList Texts(const char* name)
    {
        QStringList out;
        for (const Call& c : Calls(name)) {
            QStringList parts;
            for (long long a : c.args)
                parts << QString::number(a);
            parts << c.text;
            out << parts.join(QLatin1Char(' '));
        }
        return out;
    }
    bool WaitCall(const char* name, const std::vector<long long>& args, int ms = 15000)
    {
        return waiter.waitFor(
            [&] {
                for (const Call& c : calls)
                    if (c.name == name && c.args == args)
                        return true;
                return false;
            },
            ms);
    }
    void Clear()
    {
        std::lock_guard<std::mutex> lock(waiter.m);
        calls.clear();
    }

    LiveService* const live;
    Waiter waiter;
    std::vector<Call> calls;

private:
    void Record(const char* name, std::vector<long long> args, const QString& text = QString())
    {
        waiter.update([&] { calls.push_back(Call{name, std::move(args), text}); });
    }
};

// The main window's port: records the device and group edits and remote configurations; a group add
// answers `addResult` (and writes no id), a group edit `editResult`, a device add `addDeviceResult`, a
// device change `modifyDeviceResult`. GUI thread.
class FakeMainFrame : public IMainFrame {
public:
    FakeMainFrame() : m_port(this) {}

    int AddDevice(DEVICE_INFO device) override
    {
        addedDevices.push_back(device);
        return addDeviceResult;
    }
    int ModifyDevice(DEVICE_INFO device) override
    {
        modifiedDevices.push_back(device);
        return modifyDeviceResult;
    }
    void DelDevice(DEVICE_INFO device) override { deletedDevices.push_back(device); }
    int AddGroupOrg(ORG_INFO* org) override
    {
        if (org)
            added.push_back(*org);
        return addResult;
    }
    int EditGroupOrg(ORG_INFO org) override
    {
        edited.push_back(org);
        return editResult;
    }
    int DelGroupOrg(ORG_INFO org) override
    {
        deleted.push_back(org);
        return 0;
    }
    void ShowRemoteConfigure(int devId) override { remoteConfigured.push_back(devId); }

    int addResult = 0, editResult = 0, addDeviceResult = 0, modifyDeviceResult = 0;
    std::vector<ORG_INFO> added, edited, deleted;
    std::vector<DEVICE_INFO> addedDevices, modifiedDevices, deletedDevices;
    std::vector<int> remoteConfigured;

private:
    LogicPort<IMainFrame>::Registration m_port;
};

// An alarm service on a routes table of its own, whose filter records the alarms it is handed: a test
// delivers notifications to `routes` (or through a LogicDispatcher on it) and connects to `service`.
class FakeAlarmService {
public:
    FakeAlarmService()
        : service(routes, AlarmService::Targets{[this](const Inner_Msg_t& m) {
                      waiter.update([&] { filtered.push_back(m); });
                  }})
    {
    }

    LogicRoutes routes;
    Waiter waiter;
    std::vector<Inner_Msg_t> filtered; // the alarms handed to the filter, in order
    AlarmService service;
};
