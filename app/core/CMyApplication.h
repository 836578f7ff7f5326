#pragma once
#include <QApplication>

#include "CSingleInstance.h"

// A single-instance application object: a QApplication with a CSingleInstance guard under the
// program's default id. The start-up uses a plain QApplication, so nothing creates this today.
class CMyApplication : public QApplication {
    Q_OBJECT
public:
    CMyApplication(int& argc, char** argv);
    ~CMyApplication() override;

    bool isRunning() const { return m_instance.isRunning(); }
    bool sendMessage(const QString& message, int timeoutMs = 5000) const
    {
        return m_instance.sendMessage(message, timeoutMs);
    }
    CSingleInstance* instanceGuard() { return &m_instance; }

private:
    CSingleInstance m_instance;
};
