#pragma once
// Test stand-ins around the playback request handle: a playback page, registered as the port
// LogicPort<IPlaybackPage> while it lives, that records what the handle tells it, and the thread each
// call came on.
#include <QString>
#include <QThread>
#include <mutex>
#include <vector>

#include "IPlaybackPage.h"

class RecordingPlaybackPage : public IPlaybackPage {
public:
    RecordingPlaybackPage() : m_port(this) {}

    struct Status {
        int playNo;
        int status;
        QString text;
    };

    void ResetWndBtnStatus(int wnd) override
    {
        std::lock_guard<std::mutex> lock(m);
        resets.push_back(wnd);
        threads.push_back(QThread::currentThread());
    }
    void FlushDownLoadStatus(int playNo, int status, const QString& text) override
    {
        std::lock_guard<std::mutex> lock(m);
        statuses.push_back(Status{playNo, status, text});
        threads.push_back(QThread::currentThread());
    }

    std::vector<int> Resets()
    {
        std::lock_guard<std::mutex> lock(m);
        return resets;
    }
    std::vector<Status> Statuses()
    {
        std::lock_guard<std::mutex> lock(m);
        return statuses;
    }
    // True when every call came on this thread.
    bool AllOn(QThread* thread)
    {
        std::lock_guard<std::mutex> lock(m);
        for (QThread* t : threads)
            if (t != thread)
                return false;
        return true;
    }
    void Clear()
    {
        std::lock_guard<std::mutex> lock(m);
        resets.clear();
        statuses.clear();
        threads.clear();
    }

private:
    std::mutex m;
    std::vector<int> resets;
    std::vector<Status> statuses;
    std::vector<QThread*> threads;
    LogicPort<IPlaybackPage>::Registration m_port;
};
