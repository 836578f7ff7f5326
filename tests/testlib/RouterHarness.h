#pragma once
// The GUI end of the logic layer for tests that run the router: while it lives it is the program's
// request entry (LogicRoutes::SetPoster), posting as the main window does (registered with the
// application context, then handed to the router) and keeping every message posted; it receives every
// message for the GUI through the router's GUI callback and keeps it, matches answers with their
// registered requests, hands device alarms to an alarm filter when one is set, and answers a lost
// connection (notification 1 with a login handle) as the live notification handling does: logout 206
// with reason 16, then 101 for the device. Link zorvik_logic.
//
// Threads: the test thread posts and waits; the GUI callback runs on the router's thread. Everything
// recorded is guarded by the Waiter's mutex.
#include <cstring>
#include <vector>

#include "CAlarmHandle.h"
#include "CAppContext.h"
#include "CLogicMdl.h"
#include "CallbackWaiter.h"
#include "LogicMessages.h"
#include "LogicRoutes.h"

class RouterHarness {
public:
    struct Answer {
        Inner_Msg_t request;
        Inner_Msg_t response;
    };
    RouterHarness()
    {
        LogicRoutes::Program().SetPoster([this](Inner_Msg_t* msg) { return PostLogicMsg(msg); });
    }
    virtual ~RouterHarness() { LogicRoutes::Program().SetPoster({}); }
    RouterHarness(const RouterHarness&) = delete;
    RouterHarness& operator=(const RouterHarness&) = delete;

    // Connects to a router (or disconnects with null) before it runs messages for the GUI.
    void Attach(CLogicMdl* router)
    {
        {
            std::lock_guard<std::mutex> lock(waiter.m);
            m_router = router;
        }
        if (router)
            router->SetGuiCallback(&RouterHarness::GuiCallback, this);
    }
    void SetAlarmFilter(CAlarmHandle* filter)
    {
        std::lock_guard<std::mutex> lock(waiter.m);
        m_alarmFilter = filter;
    }
    void SetAnswerLostLogins(bool on)
    {
        std::lock_guard<std::mutex> lock(waiter.m);
        m_answerLostLogins = on;
    }

    // The request entry: registers a request, keeps the message, hands it to the router; -1 without
    // one.
    int PostLogicMsg(Inner_Msg_t* msg)
    {
        if (msg->kind == MSG_KIND_REQUEST)
            CAppContext::GetInstance()->RegisterRequest(msg);
        CLogicMdl* router;
        {
            std::lock_guard<std::mutex> lock(waiter.m);
            router = m_router;
            posted.push_back(*msg);
        }
        waiter.cv.notify_all();
        if (!router)
            return -1;
        router->PostFromGui(*msg);
        return 0;
    }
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

    // Posts a request built from the id and parameters (index, value); returns its seq.
    int Request(int id, const std::vector<std::pair<int, intptr_t>>& params, const char* text1 = nullptr)
    {
        Inner_Msg_t msg = Build(id, params, text1);
        msg.kind = MSG_KIND_REQUEST;
        PostLogicMsg(&msg);
        return msg.seq;
    }
    void Notify(int id, const std::vector<std::pair<int, intptr_t>>& params, const char* text1 = nullptr)
    {
        Inner_Msg_t msg = Build(id, params, text1);
        msg.kind = MSG_KIND_NOTIFY;
        PostLogicMsg(&msg);
    }

    // Waits for the answer to a request; false when none came within ms.
    bool WaitAnswer(int seq, Answer* out, int ms = 15000)
    {
        return waiter.waitFor(
            [&] {
                for (const Answer& a : answers)
                    if (a.response.seq == seq) {
                        if (out)
                            *out = a;
                        return true;
                    }
                return false;
            },
            ms);
    }
    // Waits for the next answer, after the first `seen` ones, to a request of the id whose first
    // parameter is param0 (a playback's play number); on success *out holds it and seen is moved past it.
    bool WaitNextAnswer(int id, intptr_t param0, size_t& seen, Answer* out, int ms = 30000)
    {
        return waiter.waitFor(
            [&] {
                for (size_t i = seen; i < answers.size(); ++i) {
                    if (answers[i].request.id == id && answers[i].request.param[0] == param0) {
                        *out = answers[i];
                        seen = i + 1;
                        return true;
                    }
                }
                return false;
            },
            ms);
    }
    // Waits until count notifications of the id match pred.
    template <class Pred> bool WaitNotices(int id, int count, Pred pred, int ms = 15000)
    {
        return waiter.waitFor([&] { return CountLocked(id, pred) >= count; }, ms);
    }
    bool WaitNotices(int id, int count, int ms = 15000)
    {
        return WaitNotices(
            id, count, [](const Inner_Msg_t&) { return true; }, ms);
    }
    template <class Pred> int Count(int id, Pred pred)
    {
        std::lock_guard<std::mutex> lock(waiter.m);
        return CountLocked(id, pred);
    }
    int Count(int id)
    {
        return Count(id, [](const Inner_Msg_t&) { return true; });
    }
    std::vector<Inner_Msg_t> Notices()
    {
        std::lock_guard<std::mutex> lock(waiter.m);
        return notices;
    }
    void Clear()
    {
        std::lock_guard<std::mutex> lock(waiter.m);
        notices.clear();
        answers.clear();
        unmatched = 0;
    }

    Waiter waiter;
    std::vector<Inner_Msg_t> notices; // kind 2, in arrival order
    std::vector<Answer> answers;      // responses matched with their registered request
    int unmatched = 0;                // responses that matched no registered request
    std::vector<Inner_Msg_t> posted;  // everything posted, in order

private:
    static Inner_Msg_t Build(int id, const std::vector<std::pair<int, intptr_t>>& params, const char* text1)
    {
        Inner_Msg_t msg = ZeroMsg();
        msg.id = id;
        for (const auto& [index, value] : params)
            msg.param[index] = value;
        if (text1)
            std::strncpy(msg.text1, text1, sizeof msg.text1 - 1);
        return msg;
    }
    template <class Pred> int CountLocked(int id, Pred pred) const
    {
        int n = 0;
        for (const Inner_Msg_t& m : notices)
            n += m.id == id && pred(m);
        return n;
    }

    static int GuiCallback(const Inner_Msg_Ex_t* env, void* user)
    {
        auto* self = static_cast<RouterHarness*>(user);
        const Inner_Msg_t msg = env->msg;
        if (msg.kind == MSG_KIND_RESPONSE) {
            Inner_Msg_t request;
            const bool known = CAppContext::GetInstance()->TakeRequest(msg.seq, &request) == 0;
            self->waiter.update([&] {
                if (known)
                    self->answers.push_back(Answer{request, msg});
                else
                    ++self->unmatched;
            });
            return 0;
        }
        CAlarmHandle* filter = nullptr;
        CLogicMdl* router = nullptr;
        {
            std::lock_guard<std::mutex> lock(self->waiter.m);
            filter = self->m_alarmFilter;
            if (self->m_answerLostLogins)
                router = self->m_router;
        }
        // The filter has the alarm before the test can see the notice.
        if (msg.id == MSG_GUI_DEVICE_ALARM && filter)
            filter->AddAlarm(msg);
        self->waiter.update([&] { self->notices.push_back(msg); });
        if (msg.id == MSG_GUI_LOGIN_STATE && msg.param[7] != 0 && router) {
            Inner_Msg_t logout = ZeroMsg();
            logout.id = MSG_LOGOUT_DEVICE;
            logout.kind = MSG_KIND_NOTIFY;
            logout.param[6] = msg.param[6];
            logout.param[7] = msg.param[7];
            logout.param[1] = 16;
            router->PostFromGui(logout);
            Inner_Msg_t gone = ZeroMsg();
            gone.id = MSG_DEVICE_DISCONNECTED;
            gone.kind = MSG_KIND_NOTIFY;
            gone.param[6] = msg.param[6];
            router->PostFromGui(gone);
        }
        return 0;
    }

    CLogicMdl* m_router = nullptr;
    CAlarmHandle* m_alarmFilter = nullptr;
    bool m_answerLostLogins = true;
};
