#pragma once
// What the live request handle reaches, for the tests of the handle and of the live pages against
// it: RouterHarness (posting through the router when one is attached, keeping every message posted)
// with the live service's fake (every emitter call recorded), and fakes of the alarm-video dialog and
// the e-map (ports). StartPump runs a pump thread that hands the answers and notifications the router
// delivers to CRealPlayHandle, one at a time and in arrival order per kind, as the main window's
// message-pump thread does.
//
// Threads: posts and emitter calls may come from any thread; everything recorded is guarded by the
// Waiter's mutex. The pump thread is joined by StopPump and the destructor.
#include <QString>
#include <atomic>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "AlarmLinkItem.h"
#include "CRealPlayHandle.h"
#include "IAlarmVideoWindow.h"
#include "IEmapAlarmView.h"
#include "LogicFakes.h"
#include "RouterHarness.h"

class LiveHarness : public RouterHarness {
public:
    using Call = FakeLiveService::Call;

    ~LiveHarness() override { StopPump(); }

    std::vector<Call> Calls(const char* name) { return live.Calls(name); }
    bool Called(const char* name, std::vector<long long> args) { return live.Called(name, args); }
    bool WaitCall(const char* name, std::vector<long long> args, int ms = 15000)
    {
        return live.WaitCall(name, args, ms);
    }
    // Forgets what the handle posted and called (not what the router delivered: the pump walks that).
    void ClearRecords()
    {
        {
            std::lock_guard<std::mutex> lock(waiter.m);
            posted.clear();
        }
        live.Clear();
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

    FakeLiveService live;
    size_t pumped = 0; // messages the pump handed to the handle

private:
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
            m_video.emplace(this);
        if (emap)
            m_emap.emplace(this);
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

private:
    std::optional<LogicPort<IAlarmVideoWindow>::Registration> m_video;
    std::optional<LogicPort<IEmapAlarmView>::Registration> m_emap;
};
