#include "CMyThread.h"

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

void CMyThread::MSleep(unsigned int ms)
{
    QThread::msleep(ms);
}

void CMyThread::run()
{
    if (m_func)
        m_func(m_arg);
}
