#pragma once
// The typed path between the pages and the logic layer, its lower end: where a page's request enters
// the logic layer (Post), and which subscribers the answers and notifications for the GUI go to. A
// subscriber (a service object of a logic area: LiveService, PlaybackService, ConfigureService,
// AlarmService, or a page's own) adds a route for the ids it takes; the message pump's dispatcher
// hands every answer (with its registered request) and notification to each route whose range holds
// its id, in the order the routes were added. A new page adds its messages with routes of its own
// and touches neither the dispatcher nor the main window.
//
// Threads: Post from any thread. Routes are added and removed on any thread; the handlers run on the
// message-pump thread (or the thread that calls Deliver*) and must never touch a widget: a service
// emits a Qt signal, which reaches receivers on the GUI thread queued. Removing a route (the Route
// destructor) waits for a delivery to it that is running, so a handler never runs after its route is
// gone; a handler must therefore not add or remove routes itself. One lock guards the table.
#include <functional>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <vector>

#include "Inner_Msg_t.h"

class LogicRoutes {
public:
    // The answer with its registered request.
    using AnswerHandler = std::function<void(const Inner_Msg_t& request, const Inner_Msg_t& answer)>;
    using NoticeHandler = std::function<void(const Inner_Msg_t& msg)>;
    // The entry of requests into the logic layer (the main window registers the request with the
    // application context and hands it to the router): 0 when taken.
    using Poster = std::function<int(Inner_Msg_t* msg)>;

    // An added route; the route ends with the object (or Reset). Movable, not copyable.
    class Route {
    public:
        Route() = default;
        ~Route() { Reset(); }
        Route(Route&& other) noexcept;
        Route& operator=(Route&& other) noexcept;
        Route(const Route&) = delete;
        Route& operator=(const Route&) = delete;
        void Reset();

    private:
        friend class LogicRoutes;
        Route(LogicRoutes* routes, int key) : m_routes(routes), m_key(key) {}
        LogicRoutes* m_routes = nullptr;
        int m_key = 0;
    };

    LogicRoutes() = default;
    // Every Route of this table must have ended before.
    ~LogicRoutes() = default;
    LogicRoutes(const LogicRoutes&) = delete;
    LogicRoutes& operator=(const LogicRoutes&) = delete;

    // The program's table: the main window's dispatcher reads it, the services add to it.
    static LogicRoutes& Program();
    // True on the application's thread (or without an application): the services' Instance() makes
    // the program's service only there, where it lives.
    static bool OnGuiThread();

    // Answers (kind 1) and notifications (kind 2) with an id in first..last (inclusive).
    [[nodiscard]] Route OnAnswers(int first, int last, AnswerHandler handler);
    [[nodiscard]] Route OnNotices(int first, int last, NoticeHandler handler);

    // Hand a message to every route of its kind and id; the number of routes that took it.
    int DeliverAnswer(const Inner_Msg_t& request, const Inner_Msg_t& answer);
    int DeliverNotice(const Inner_Msg_t& msg);

    // The request entry; an empty one leaves requests unposted. Post answers -1 without an entry.
    void SetPoster(Poster poster);
    int Post(Inner_Msg_t* msg);

private:
    struct Entry {
        int key;
        int kind; // MSG_KIND_RESPONSE or MSG_KIND_NOTIFY
        int first, last;
        AnswerHandler answer;
        NoticeHandler notice;
    };
    Route Add(Entry entry);
    void Remove(int key);

    std::shared_mutex m_mutex; // the table; a delivery holds it shared
    std::vector<Entry> m_entries;
    int m_nextKey = 1;
    // Apart from the table's lock: a handler on the pump thread posts requests.
    std::mutex m_posterMutex;
    std::shared_ptr<Poster> m_poster;
};

// Posts through the program's table (LogicRoutes::Program().Post): the one way a request enters the
// logic layer. -1 while nobody takes requests.
int PostLogicMsg(Inner_Msg_t* msg);
