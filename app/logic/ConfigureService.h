#pragma once
// The configuration pages' service object: the typed front of the configuration request handle
// (CConfigureHandle, whose own signals carry the answers it digests). It takes the configuration
// answers and the LAN search notification from the logic routes and emits them as signals with typed
// payloads, which the device and configuration pages connect with pointer-to-member connects.
//
// Routes: answers 262 and 263 (sig_configGot, sig_configSet), 264-271 and 273 to the handle, 274
// (sig_ChangeDevInfoResult) and 275 (sig_ChangeOverNetDevInfoResult); notification 11
// (sig_searchResult).
//
// Threads: Instance, DestroyInstance and construction on the GUI thread, where the object lives; the
// route handlers run on the message-pump thread and only emit (or hand the handle its answers, which
// it digests there), so the pages receive every signal queued on the GUI thread.
#include <QObject>
#include <vector>

#include "LogicRoutes.h"
#include "MsgPayloads.h"

class ConfigureService : public QObject {
    Q_OBJECT
public:
    // Where the answers 264-271 and 273 go (pump thread). Empty: CConfigureHandle::GetInstance().
    struct Targets {
        LogicRoutes::AnswerHandler handleAnswer;
    };

    // The program's service on the program's routes, created by the first call on the GUI thread.
    static ConfigureService* Instance();
    static void DestroyInstance();

    explicit ConfigureService(LogicRoutes& routes, Targets targets = Targets(), QObject* parent = nullptr);
    ~ConfigureService() override;

signals:
    void sig_configGot(DeviceConfigAnswer answer);
    void sig_configSet(DeviceConfigAnswer answer);
    void sig_ChangeDevInfoResult(NetSettingsAnswer answer);
    void sig_ChangeOverNetDevInfoResult(LanNetSettingsAnswer answer);
    void sig_searchResult(SearchResultNotice notice);

private:
    Targets m_targets;
    std::vector<LogicRoutes::Route> m_routes;
};
