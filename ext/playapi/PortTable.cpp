/*
 * Keeps one slot per port, each with its own mutex, its open session and the settings that outlive
 * it. Lookups copy the shared pointer under the slot lock, so callers then use the session without
 * that lock. install launches a new session with the slot's settings, remove hands the session out
 * for the caller to shut down, and update changes settings and passes them to an open session
 * under one lock.
 */
#include "PortTable.h"

#include "MicCapture.h"
#include "SoundOutput.h"
#include "ThreadReaper.h"

namespace playapi {

PortTable& PortTable::instance()
{
    static PortTable table;
    return table;
}

PortTable::PortTable()
{
    // Made first so that they are destroyed after the table, which uses them while it closes.
    ThreadReaper::instance();
    MicCapture::instance();
}

PortTable::~PortTable()
{
    // openSessions copies the pointers first, so no slot lock is held while a session shuts down;
    // each is removed before shutdown so no API call finds it while it stops.
    for (const auto& s : openSessions()) {
        remove(s->port(), s->kind());
        s->shutdown();
    }
    MicCapture::instance().close();
    ThreadReaper::instance().reapAll();
    // Sound goes last because closing a sink runs its work on the audio thread that this quits.
    shutdownSound();
}

std::shared_ptr<PortSession> PortTable::session(int port)
{
    if (!validPort(port))
        return nullptr;
    Slot& slot = m_slots[static_cast<size_t>(port)];
    std::lock_guard<std::mutex> lock(slot.mutex);
    return slot.session;
}

std::shared_ptr<PortSession> PortTable::session(int port, PortSession::Kind kind)
{
    auto s = session(port);
    // A session of the other kind counts as absent: a file open on the port gives null to a stream
    // lookup.
    return s && s->kind() == kind ? s : nullptr;
}

bool PortTable::install(int port, const std::shared_ptr<PortSession>& s)
{
    if (!validPort(port))
        return false;
    Slot& slot = m_slots[static_cast<size_t>(port)];
    {
        std::lock_guard<std::mutex> lock(slot.mutex);
        // An occupied slot leaves s unlaunched, and the caller keeps it.
        if (!slot.session) {
            slot.session = s;
            s->setSync(slot.settings.sync);
            // Launched under the slot lock so that a setting changed meanwhile cannot be missed.
            s->launch(slot.settings.display, slot.settings.planes, slot.settings.fileRef,
                      slot.settings.fileEnd, slot.settings.volume);
            return true;
        }
    }
    return false;
}

std::shared_ptr<PortSession> PortTable::remove(int port, PortSession::Kind kind)
{
    if (!validPort(port))
        return nullptr;
    Slot& slot = m_slots[static_cast<size_t>(port)];
    std::lock_guard<std::mutex> lock(slot.mutex);
    if (!slot.session || slot.session->kind() != kind)
        return nullptr;
    // Moving out empties the slot, so the port reads as closed once the lock drops.
    return std::move(slot.session);
}

PortSettings PortTable::settings(int port)
{
    if (!validPort(port))
        return {};
    Slot& slot = m_slots[static_cast<size_t>(port)];
    std::lock_guard<std::mutex> lock(slot.mutex);
    return slot.settings;
}

void PortTable::update(int port, const std::function<void(PortSettings&)>& change,
                       const std::function<void(PortSession&)>& apply)
{
    if (!validPort(port))
        return;
    Slot& slot = m_slots[static_cast<size_t>(port)];
    std::shared_ptr<PortSession> s;
    {
        std::lock_guard<std::mutex> lock(slot.mutex);
        // change runs even with no open session, so the setting reaches the next install.
        change(slot.settings);
        s = slot.session;
        if (s && apply)
            apply(*s); // session setters take only the session's own locks
    }
}

std::vector<std::shared_ptr<PortSession>> PortTable::openSessions()
{
    std::vector<std::shared_ptr<PortSession>> out;
    for (Slot& slot : m_slots) {
        std::lock_guard<std::mutex> lock(slot.mutex);
        if (slot.session)
            out.push_back(slot.session);
    }
    return out;
}

} // namespace playapi
