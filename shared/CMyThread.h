#pragma once
#include <QThread>

#include <atomic>

// The program's general worker thread: a QThread whose body is a plain function of its owner,
// called once with one pointer argument (as a rule the owner itself). It runs no event loop, so
// neither Stop nor the destructor ends a running function: the owner's loop watches a stop flag of
// the owner, and the owner sets that flag and waits for the thread before it deletes this object.
//
// Threads: SetCallback/SetCallbacks are called by the owner before start(); the function then runs
// on the new thread. The object takes no lock.
class CMyThread : public QThread {
    Q_OBJECT
public:
    using ThreadFunc = int (*)(void* arg);

    explicit CMyThread(QObject* parent = nullptr);
    // Asks a still-running thread's event loop to exit; does not wait (the owner has waited).
    ~CMyThread() override;

    void SetCallback(ThreadFunc func, void* arg);
    void SetCallbacks(ThreadFunc func, void* arg, ThreadFunc stopFunc);

    // Calls the stop function with the argument, if one is set, then asks the event loop to quit.
    void Stop();

    // QThread::wait; once it returns true, everything the function wrote happens-before what the caller
    // does next. Qt's own join gives that too, but uninstrumented, so ThreadSanitizer builds cannot see
    // it; the release and acquire of m_ran make it visible to them.
    bool wait(QDeadlineTimer deadline = QDeadlineTimer(QDeadlineTimer::Forever));
    bool wait(unsigned long ms);

    static void MSleep(unsigned int ms);

protected:
    void run() override;

private:
    ThreadFunc m_func = nullptr;
    void* m_arg = nullptr;
    ThreadFunc m_stopFunc = nullptr;
    std::atomic<bool> m_ran{false}; // stored with release as run() returns
};
