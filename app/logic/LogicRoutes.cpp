/*
 * Keeps a table of id-range subscriptions and hands each answer or notification to every entry
 * whose kind and range match, in the order the entries were added. A Route is the move-only ticket
 * that removes its entry when it ends. Delivery takes the table lock shared, so several messages
 * can be delivered at once, while removal takes it exclusive and so waits out any running
 * delivery. The request poster sits behind its own mutex as a shared_ptr, so Post calls it with no
 * lock held.
 */
#include "LogicRoutes.h"

#include <QCoreApplication>
#include <QThread>

// The moved-from route is left with no table, so its destructor removes nothing.
LogicRoutes::Route::Route(Route&& other) noexcept : m_routes(other.m_routes), m_key(other.m_key)
{
    other.m_routes = nullptr;
    other.m_key = 0;
}

LogicRoutes::Route& LogicRoutes::Route::operator=(Route&& other) noexcept
{
    if (this != &other) {
        // The entry this route already holds ends before it takes over the other's.
        Reset();
        m_routes = other.m_routes;
        m_key = other.m_key;
        other.m_routes = nullptr;
        other.m_key = 0;
    }
    return *this;
}

void LogicRoutes::Route::Reset()
{
    if (m_routes)
        m_routes->Remove(m_key);
    m_routes = nullptr;
    m_key = 0;
}

LogicRoutes& LogicRoutes::Program()
{
    // A function-local static, built on the first call with thread-safe initialisation.
    static LogicRoutes routes;
    return routes;
}

bool LogicRoutes::OnGuiThread()
{
    const QCoreApplication* app = QCoreApplication::instance();
    // With no application object every thread counts as the GUI thread.
    return !app || QThread::currentThread() == app->thread();
}

LogicRoutes::Route LogicRoutes::OnAnswers(int first, int last, AnswerHandler handler)
{
    return Add(Entry{0, MSG_KIND_RESPONSE, first, last, std::move(handler), {}});
}

LogicRoutes::Route LogicRoutes::OnNotices(int first, int last, NoticeHandler handler)
{
    return Add(Entry{0, MSG_KIND_NOTIFY, first, last, {}, std::move(handler)});
}

LogicRoutes::Route LogicRoutes::Add(Entry entry)
{
    std::unique_lock lock(m_mutex);
    // Keys start at 1 and only grow, so key 0, the one a reset Route holds, never names an entry.
    entry.key = m_nextKey++;
    m_entries.push_back(std::move(entry));
    return Route(this, m_entries.back().key);
}

void LogicRoutes::Remove(int key)
{
    // The exclusive lock waits for a delivery in progress.
    std::unique_lock lock(m_mutex);
    // A key that is already gone leaves the table unchanged.
    for (auto it = m_entries.begin(); it != m_entries.end(); ++it)
        if (it->key == key) {
            m_entries.erase(it);
            return;
        }
}

int LogicRoutes::DeliverAnswer(const Inner_Msg_t& request, const Inner_Msg_t& answer)
{
    std::shared_lock lock(m_mutex);
    int taken = 0;
    for (const Entry& e : m_entries)
        if (e.kind == MSG_KIND_RESPONSE && answer.id >= e.first && answer.id <= e.last) {
            // The handler runs with the lock held shared, so an Add or Remove from inside it would
            // wait on this same delivery.
            e.answer(request, answer);
            ++taken;
        }
    return taken;
}

int LogicRoutes::DeliverNotice(const Inner_Msg_t& msg)
{
    std::shared_lock lock(m_mutex);
    int taken = 0;
    for (const Entry& e : m_entries)
        if (e.kind == MSG_KIND_NOTIFY && msg.id >= e.first && msg.id <= e.last) {
            e.notice(msg);
            ++taken;
        }
    return taken;
}

void LogicRoutes::SetPoster(Poster poster)
{
    // An empty function is stored as null, so Post then answers -1.
    auto next = poster ? std::make_shared<Poster>(std::move(poster)) : nullptr;
    std::lock_guard<std::mutex> lock(m_posterMutex);
    m_poster = std::move(next);
}

int LogicRoutes::Post(Inner_Msg_t* msg)
{
    std::shared_ptr<Poster> poster;
    {
        std::lock_guard<std::mutex> lock(m_posterMutex);
        // Only the pointer is copied under the lock; a SetPoster during the call keeps the old
        // poster alive until it returns.
        poster = m_poster;
    }
    return poster ? (*poster)(msg) : -1;
}

int PostLogicMsg(Inner_Msg_t* msg)
{
    return LogicRoutes::Program().Post(msg);
}
