/*
 * Subscribes the playback service to four routes on the given table; each handler runs on the pump
 * thread, unpacks the message into a typed payload and emits it. Open and close answers go to the
 * handle first. The routes are held in m_routes and end in the destructor, before the other
 * members go.
 */
#include "PlaybackService.h"

#include "CAppContext.h"
#include "CInitLanguage.h"
#include "CPlaybackHandle.h"

namespace {
PlaybackService* s_instance = nullptr;
} // namespace

PlaybackService* PlaybackService::Instance()
{
    // Off the GUI thread, before the first GUI-thread call, this answers null rather than creating
    // the object on the wrong thread.
    if (!s_instance && LogicRoutes::OnGuiThread())
        s_instance = new PlaybackService(LogicRoutes::Program());
    return s_instance;
}

void PlaybackService::DestroyInstance()
{
    // Deleting null does nothing, so a second call is harmless.
    delete s_instance;
    s_instance = nullptr;
}

PlaybackService::PlaybackService(LogicRoutes& routes, Targets targets, QObject* parent)
    : QObject(parent), m_targets(std::move(targets))
{
    // Registration lets queued connections copy these payloads across threads.
    qRegisterMetaType<RecordQueryAnswer>();
    qRegisterMetaType<PlayControlAnswer>();
    qRegisterMetaType<PlaybackEventNotice>();
    // With no target given, answers go to the program's handle.
    if (!m_targets.handleAnswer)
        m_targets.handleAnswer = [](const Inner_Msg_t& q, const Inner_Msg_t& a) {
            CPlaybackHandle::GetInstance()->OnLogicMsgAck(q, a);
        };
    m_routes.push_back(routes.OnAnswers(MSG_PB_QUERY_RECORD, MSG_PB_QUERY_RECORD,
                                        [this](const Inner_Msg_t& q, const Inner_Msg_t& a) {
                                            emit sig_recordQueried(RecordQueryAnswer::Unpack(q, a));
                                        }));
    m_routes.push_back(
        routes.OnAnswers(MSG_PB_OPEN, MSG_PB_SEEK, [this](const Inner_Msg_t& q, const Inner_Msg_t& a) {
            // The handle hands the answer to its own thread before the page hears of it.
            if (q.id == MSG_PB_OPEN || q.id == MSG_PB_CLOSE)
                m_targets.handleAnswer(q, a);
            emit sig_playControlled(PlayControlAnswer::Unpack(q, a));
        }));
    m_routes.push_back(
        routes.OnNotices(MSG_GUI_PLAYBACK_EVENT, MSG_GUI_PLAYBACK_EVENT, [this](const Inner_Msg_t& m) {
            emit sig_playbackEvent(PlaybackEventNotice::Unpack(m));
        }));
    m_routes.push_back(
        routes.OnNotices(MSG_GUI_DECODE_PASSWORD, MSG_GUI_DECODE_PASSWORD, [this](const Inner_Msg_t& m) {
            // Window codes 75 onwards are the playback windows.
            const intptr_t wnd = m.param[0] - CAppContext::kLiveWindows;
            if (wnd >= 0 && wnd < CAppContext::kPlaybackWindows)
                emit sig_SetWndMessage(static_cast<int>(wnd),
                                       Translate("Main.Please input right decode password!"));
        }));
}

PlaybackService::~PlaybackService()
{
    // Clearing first means no handler can still be running while the rest of the object is torn
    // down.
    m_routes.clear(); // waits for a delivery in progress
}

void PlaybackService::SetToolBtnEnable(bool enable, bool audio)
{
    // Callable from any thread; a receiver on the GUI thread gets the signal queued.
    emit sig_SetToolBtnEnable(enable, audio);
}

void PlaybackService::SetWndTitle(int wnd, const QString& title)
{
    emit sig_SetWndTitle(wnd, title);
}
