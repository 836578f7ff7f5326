#include "DownloadFinisher.h"

#include <QMetaObject>
#include <QObject>

#include "DownloadRules.h"

DownloadFinisher::DownloadFinisher(QObject* receiver, Done done)
    : m_receiver(receiver), m_done(std::move(done))
{
    m_pool.setMaxThreadCount(1);
    m_pool.setObjectName(QStringLiteral("DownloadFinisher"));
}

DownloadFinisher::~DownloadFinisher()
{
    m_stopping = true;
    m_pool.clear();
    m_pool.waitForDone();
}

void DownloadFinisher::Finish(int id, const QString& finalPath, Work work)
{
    if (!work)
        work = [](const QString& path, QString* kept, QString* reason, const std::function<bool()>& stopped) {
            return DownloadRules::FinishTarget(path, kept, reason, stopped);
        };
    m_pool.start([this, id, finalPath, work = std::move(work)] {
        Result result;
        result.id = id;
        const std::function<bool()> stopped = [this] { return m_stopping.load(); };
        result.ok = work(finalPath, &result.keptPath, &result.reason, stopped);
        if (m_stopping)
            return;
        QMetaObject::invokeMethod(
            m_receiver, [done = m_done, result] { done(result); }, Qt::QueuedConnection);
    });
}
