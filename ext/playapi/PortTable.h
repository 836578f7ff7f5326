#pragma once
// The ports of the library: for each port number the open session (if any) and the settings that
// outlive it (callbacks, volume, stream mode). Every API call goes through here.
//
// Each slot has its own mutex, held only to read or swap the session pointer and the settings, never
// while a session is opened, stopped or called. The table is created on first use and, at unload,
// closes every port and joins every thread of the library.

#include "PlayApi.h"
#include "PortSession.h"

#include <array>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace playapi {

struct PortSettings {
    DisplayTarget display;
    PlanesTarget planes;
    SyncTarget sync;
    FileRefTarget fileRef;
    FileEndTarget fileEnd;
    PlayApi_DecodePasswordCallback password = nullptr;
    void* passwordUser = nullptr;
    int volume = PLAYAPI_VOLUME_MAX;
    int mode = PLAYAPI_STREAM_LIVE;
};

class PortTable {
public:
    static PortTable& instance();
    static bool validPort(int port) { return port >= 0 && port <= PLAYAPI_MAX_PORT; }

    // The open session of a port (null when closed or the number is invalid).
    std::shared_ptr<PortSession> session(int port);
    std::shared_ptr<PortSession> session(int port, PortSession::Kind kind);
    // Makes the session the port's and launches it with the port's settings; false (the session never
    // launched) when the port is already open.
    bool install(int port, const std::shared_ptr<PortSession>& s);
    // Takes the port's session out (the caller shuts it down); null when not open as that kind.
    std::shared_ptr<PortSession> remove(int port, PortSession::Kind kind);

    PortSettings settings(int port);
    // Changes the settings under the slot's lock and hands the open session (if any) to apply().
    void update(int port, const std::function<void(PortSettings&)>& change,
                const std::function<void(PortSession&)>& apply = {});

    std::vector<std::shared_ptr<PortSession>> openSessions();

private:
    PortTable();
    ~PortTable();

    struct Slot {
        std::mutex mutex;
        std::shared_ptr<PortSession> session;
        PortSettings settings;
    };
    std::array<Slot, PLAYAPI_MAX_PORT + 1> m_slots;
};

} // namespace playapi
