/*
 * Connects the logic routes' configuration answers and LAN search notification to this object's
 * signals, or to a replaceable handler for answers 264-271 and MSG_IO_CONTROL. Every route the
 * constructor opens is kept in m_routes until the object is destroyed. Instance creates one
 * program-wide object on first use, but only when called on the GUI thread.
 */
#include "ConfigureService.h"

#include "CConfigureHandle.h"

namespace {
ConfigureService* s_instance = nullptr;
} // namespace

ConfigureService* ConfigureService::Instance()
{
    // A call from another thread before the object exists returns null and creates nothing, so the
    // object is never built on the wrong thread.
    if (!s_instance && LogicRoutes::OnGuiThread())
        s_instance = new ConfigureService(LogicRoutes::Program());
    return s_instance;
}

void ConfigureService::DestroyInstance()
{
    // Resetting the pointer makes a second call, or a later Instance call on the GUI thread, start
    // from scratch.
    delete s_instance;
    s_instance = nullptr;
}

ConfigureService::ConfigureService(LogicRoutes& routes, Targets targets, QObject* parent)
    : QObject(parent), m_targets(std::move(targets))
{
    // Registering the payload types lets the signals carry them across threads through queued
    // connections.
    qRegisterMetaType<DeviceConfigAnswer>();
    qRegisterMetaType<NetSettingsAnswer>();
    qRegisterMetaType<LanNetSettingsAnswer>();
    qRegisterMetaType<SearchResultNotice>();
    // The default handler looks up the configure handle on each answer, not once here.
    if (!m_targets.handleAnswer)
        m_targets.handleAnswer = [](const Inner_Msg_t& q, const Inner_Msg_t& a) {
            CConfigureHandle::GetInstance()->OnLogicMsgAck(q, a);
        };
    m_routes.push_back(
        routes.OnAnswers(MSG_CFG_GET, MSG_CFG_SET, [this](const Inner_Msg_t& q, const Inner_Msg_t& a) {
            const DeviceConfigAnswer answer = DeviceConfigAnswer::Unpack(q, a);
            // One route serves the whole MSG_CFG_GET..MSG_CFG_SET range; any answer id other than
            // MSG_CFG_GET emits sig_configSet.
            if (a.id == MSG_CFG_GET)
                emit sig_configGot(answer);
            else
                emit sig_configSet(answer);
        }));
    // Each pair is an inclusive id range: 264 to 271, then the single id MSG_IO_CONTROL.
    for (auto [first, last] : {std::pair{264, 271}, {MSG_IO_CONTROL, MSG_IO_CONTROL}})
        m_routes.push_back(routes.OnAnswers(first, last, [this](const Inner_Msg_t& q, const Inner_Msg_t& a) {
            m_targets.handleAnswer(q, a);
        }));
    m_routes.push_back(routes.OnAnswers(MSG_CFG_SET_NET, MSG_CFG_SET_NET,
                                        [this](const Inner_Msg_t& q, const Inner_Msg_t& a) {
                                            emit sig_ChangeDevInfoResult(NetSettingsAnswer::Unpack(q, a));
                                        }));
    m_routes.push_back(routes.OnAnswers(MSG_CFG_SET_NET_OVER_LAN, MSG_CFG_SET_NET_OVER_LAN,
                                        [this](const Inner_Msg_t& q, const Inner_Msg_t& a) {
                                            emit sig_ChangeOverNetDevInfoResult(
                                                LanNetSettingsAnswer::Unpack(q, a));
                                        }));
    m_routes.push_back(
        routes.OnNotices(MSG_GUI_SEARCH_RESULT, MSG_GUI_SEARCH_RESULT, [this](const Inner_Msg_t& m) {
            emit sig_searchResult(SearchResultNotice::Unpack(m));
        }));
}

ConfigureService::~ConfigureService()
{
    // Ending the routes in the body, while every member is still alive, means no handler can emit
    // or reach m_targets once the destructor moves on.
    m_routes.clear(); // waits for a delivery in progress
}
