#pragma once
// Draws the pictures that waited for their pane (see NewPlayer.h) as soon as the pane has painted the
// one it held, on threads of its own: the GUI thread, which paints, only posts; the decoder threads are
// inside the decoder library and take no work from outside. The frame store (NewPlayer) owns one.
//
// Threads: Post from any thread (the panes' paints post on the GUI thread); the drawing threads start
// with the first post. Stop ends and joins them; a post after Stop is dropped. m_mutex guards the queue
// and the flag.
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

class CWndInfo;

class WaitingPictureDrawer {
public:
    // Two threads: a pane's waiting picture costs one conversion (0.3 to 1.5 ms), and at most one
    // waits per pane painted, so two keep up with any rate the GUI paints at.
    static constexpr int kThreads = 2;

    WaitingPictureDrawer() = default;
    ~WaitingPictureDrawer();
    WaitingPictureDrawer(const WaitingPictureDrawer&) = delete;
    WaitingPictureDrawer& operator=(const WaitingPictureDrawer&) = delete;

    // Draws the store's waiting picture, if it still has one when a thread takes it (a store gone by
    // then is skipped).
    void Post(std::weak_ptr<CWndInfo> store);
    void Stop();

private:
    void Run();

    std::mutex m_mutex;
    std::condition_variable m_cv;
    std::deque<std::weak_ptr<CWndInfo>> m_queue;
    bool m_stop = false;
    std::vector<std::thread> m_threads;
};
