/*
 * Runs the owner's function once on a Qt thread and marks its end with an atomic flag that wait
 * reads, so a successful wait publishes what the function wrote.
 */
#include "CMyThread.h"

#include <limits>

CMyThread::CMyThread(QObject* parent) : QThread(parent) {}

CMyThread::~CMyThread()
{
    if (isRunning())
        exit(0);
}

void CMyThread::SetCallback(ThreadFunc func, void* arg)
{
    m_func = func;
    m_arg = arg;
}

void CMyThread::SetCallbacks(ThreadFunc func, void* arg, ThreadFunc stopFunc)
{
    m_func = func;
    m_arg = arg;
    m_stopFunc = stopFunc;
}

void CMyThread::Stop()
{
    if (m_stopFunc)
        m_stopFunc(m_arg);
    quit();
}

bool CMyThread::wait(QDeadlineTimer deadline)
{
    if (!QThread::wait(deadline))
        return false;
    (void)m_ran.load(std::memory_order_acquire);
    return true;
}

bool CMyThread::wait(unsigned long ms)
{
    // As QThread::wait(unsigned long): the largest value waits for ever.
    return wait(ms == std::numeric_limits<unsigned long>::max() ? QDeadlineTimer(QDeadlineTimer::Forever)
                                                                : QDeadlineTimer(qint64(ms)));
}

void CMyThread::MSleep(unsigned int ms)
{
    QThread::msleep(ms);
}

void CMyThread::run()
{
    if (m_func)
        m_func(m_arg);
    // Stored only after the function returns, so the acquire load in wait sees every write the
    // function made.
    m_ran.store(true, std::memory_order_release);
}
