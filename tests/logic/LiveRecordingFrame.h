#pragma once
// The main window as the live request handle sees it, for the handle's tests: RecordingMainFrame
// (posting through the router when one is attached) that also keeps every message posted and every
// live-view emitter call, and fakes of the alarm-video dialog and the e-map. StartPump runs a pump
// thread that hands the answers and notifications the router delivers to CRealPlayHandle, one at a
// time and in arrival order per kind, as the main window's message-pump thread does.
//
// Threads: posts and emitter calls may come from any thread; everything recorded is guarded by the
// Waiter's mutex. The pump thread is joined by StopPump and the destructor.
#include <QString>
#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "AlarmLinkItem.h"
#include "CRealPlayHandle.h"
#include "IAlarmVideoWindow.h"
#include "IEmapAlarmView.h"
#include "RecordingMainFrame.h"

class LiveRecordingFrame : public RecordingMainFrame {
public:
    struct Call {
        std::string name;
        std::vector<long long> args;
        QString text;
    };

    ~LiveRecordingFrame() override { StopPump(); }

    int PostLogicMsg(Inner_Msg_t* msg) override
    {
        const int result = RecordingMainFrame::PostLogicMsg(msg); // registers a request first
        waiter.update([&] { posted.push_back(*msg); });
        return result;
    }

    void SetChannelImage(int devId, int channel, int image, int ipc, int alarm) override
    {
        Record("SetChannelImage", {devId, channel, image, ipc, alarm});
    }
    void SetFunctionParam(int code, int value) override { Record("SetFunctionParam", {code, value}); }
    void EnableRefresWnd(int wnd, bool on, int type) override { Record("EnableRefresWnd", {wnd, on, type}); }
    void resetWnd(int wnd, int type) override { Record("resetWnd", {wnd, type}); }
    void freshRtMonitor(int code) override { Record("freshRtMonitor", {code}); }
    void SetWndMessage(int wnd, int type, const QString& text) override
    {
        Record("SetWndMessage", {wnd, type}, text);
    }
    void SetWndTitle(int wnd, int type, const QString& title) override
    {
        Record("SetWndTitle", {wnd, type}, title);
    }
    void setActiceWnd(int code) override { Record("setActiceWnd", {code}); }
    void RefreshWndBtnStatus(int code) override { Record("RefreshWndBtnStatus", {code}); }
    void SetWndBtnState(int code, int button, int state) override
    {
        Record("SetWndBtnState", {code, button, state});
    }
    void SetDevImage(int devId, int image, bool ipc) override { Record("SetDevImage", {devId, image, ipc}); }
    void CreateDevChannelItem(QTreeWidgetItem*, int devId, int channels, int extra, bool ipc) override
    {
        Record("CreateDevChannelItem", {devId, channels, extra, ipc});
    }
    void LoginDevice(int devId) override { Record("LoginDevice", {devId}); }
    void LogoutDevice(int devId, int orgId, bool emitSignal) override
    {
        Record("LogoutDevice", {devId, orgId, emitSignal});
    }
    void OnLogicMsgNotify(const Inner_Msg_t& msg) override { Record("OnLogicMsgNotify", {msg.id}); }
    void startReconnectTimer() override { Record("startReconnectTimer", {}); }
    void ChangeShowWnd(int count) override { Record("ChangeShowWnd", {count}); }
    void showTipMessage(const QString& text, bool show, int type) override
    {
        Record("showTipMessage", {show, type}, text);
    }
    void showAlarmVideoDlg() override { Record("showAlarmVideoDlg", {}); }
    void ShowEmap() override { Record("ShowEmap", {}); }

    // Recorded posts of an id (0: all), in order.
    std::vector<Inner_Msg_t> Posted(int id = 0)
    {
        std::lock_guard<std::mutex> lock(waiter.m);
        std::vector<Inner_Msg_t> out;
        for (const Inner_Msg_t& m : posted)
            if (id == 0 || m.id == id)
                out.push_back(m);
        return out;
    }
    std::vector<Call> Calls(const char* name)
    {
        std::lock_guard<std::mutex> lock(waiter.m);
        std::vector<Call> out;
        for (const Call& c : calls)
            if (c.name == name)
                out.push_back(c);
        return out;
    }
    bool Called(const char* name, std::vector<long long> args)
    {
        for (const Call& c : Calls(name))
            if (c.args == args)
                return true;
        return false;
    }
    bool WaitCall(const char* name, std::vector<long long> args, int ms = 15000)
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
    // Forgets what the handle posted and called (not what the router delivered: the pump walks that).
    void ClearRecords()
    {
        std::lock_guard<std::mutex> lock(waiter.m);
        posted.clear();
        calls.clear();
    }

    // The pump thread: answers (with their registered requests) to OnLogicMsgAck, notices to
    // OnLogicMsgNotify.
    void StartPump(CRealPlayHandle* handle)
    {
        m_stop = false;
        m_pump = std::thread([this, handle] {
            size_t answersFed = 0, noticesFed = 0;
            while (!m_stop) {
                std::vector<Answer> newAnswers;
                std::vector<Inner_Msg_t> newNotices;
                waiter.waitFor(
                    [&] { return m_stop || answers.size() > answersFed || notices.size() > noticesFed; },
                    100);
                {
                    std::lock_guard<std::mutex> lock(waiter.m);
                    newAnswers.assign(answers.begin() + long(answersFed), answers.end());
                    newNotices.assign(notices.begin() + long(noticesFed), notices.end());
                    answersFed = answers.size();
                    noticesFed = notices.size();
                }
                for (const Answer& a : newAnswers)
                    handle->OnLogicMsgAck(a.request, a.response);
                for (const Inner_Msg_t& n : newNotices)
                    handle->OnLogicMsgNotify(n);
                waiter.update([&] { pumped += newAnswers.size() + newNotices.size(); });
            }
        });
    }
    void StopPump()
    {
        if (!m_pump.joinable())
            return;
        waiter.update([&] { m_stop = true; });
        m_pump.join();
    }

    std::vector<Inner_Msg_t> posted;
    std::vector<Call> calls;
    size_t pumped = 0; // messages the pump handed to the handle

private:
    void Record(const char* name, std::vector<long long> args, const QString& text = QString())
    {
        waiter.update([&] { calls.push_back(Call{name, std::move(args), text}); });
    }

    std::thread m_pump;
    std::atomic<bool> m_stop{false};
};

// The alarm-video dialog and the e-map, recorded; registered while they live.
class FakeAlarmViews : public IAlarmVideoWindow, public IEmapAlarmView {
public:
    struct Shown {
        int devId, channel, kind, panes;
    };
    FakeAlarmViews(bool video, bool emap)
    {
        if (video)
            SetAlarmVideoWindow(this);
        if (emap)
            SetEmapAlarmView(this);
    }
    ~FakeAlarmViews() override
    {
        SetAlarmVideoWindow(nullptr);
        SetEmapAlarmView(nullptr);
    }
    void ShowAlarmVideo(const AlarmLinkTask& task) override
    {
        // The item is the caller's and lives only during the call: read it now.
        shown.push_back(
            Shown{task.lDevID, task.nChannel, task.nAlarmType, task.pItem ? task.pItem->nWndCount : -1});
    }
    void emapAlarm(int devId, int channel, int kindFlag, int state) override
    {
        blinks.push_back({devId, channel, kindFlag, state});
    }
    void ClearDeviceAlarm(int devId, int alarmInputs) override { cleared.push_back({devId, alarmInputs}); }

    std::vector<Shown> shown;
    std::vector<std::vector<int>> blinks;
    std::vector<std::vector<int>> cleared;
};
