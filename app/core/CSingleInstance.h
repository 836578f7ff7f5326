#pragma once
#include <QLocalServer>
#include <QLockFile>
#include <QObject>
#include <QString>
#include <memory>

// Tells whether another process of the same application id is running, and carries text messages
// from later instances to the first one. The first instance holds a lock file in the temporary
// folder and listens on a local socket named after the id; a later one finds the lock taken.
//
// Threads: a QObject of the thread that created it (the GUI thread); messageReceived arrives there.
class CSingleInstance : public QObject {
    Q_OBJECT
public:
    // An empty id is derived from the program's path, so two installations do not collide.
    explicit CSingleInstance(const QString& appId = QString(), QObject* parent = nullptr);
    ~CSingleInstance() override;

    QString id() const { return m_id; }
    // True when another instance held the id first.
    bool isRunning() const { return !m_primary; }
    // Sends a message to the first instance; false when there is none or it did not take it in time.
    bool sendMessage(const QString& message, int timeoutMs = 5000) const;

signals:
    void messageReceived(const QString& message);

private:
    void OnConnection();

    QString m_id;
    std::unique_ptr<QLockFile> m_lock;
    std::unique_ptr<QLocalServer> m_server;
    bool m_primary = false;
};
