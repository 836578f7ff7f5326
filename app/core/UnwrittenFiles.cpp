/*
 * Keeps, per absolute path, what a failed write should have put in a file (bytes, or a writer
 * function) and writes it again later. WriteLocked runs with the path's lock from LockPath held,
 * as RetryKept does, writes through SafeWriteFile and records or drops the kept entry. A timer on
 * the application thread retries Retry::Here entries; RetryNow retries the owners' entries too.
 * m_mutex guards m_kept and m_locks but is released around each file write, and outcomes reach
 * listeners as queued signals.
 */
#include "UnwrittenFiles.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QThread>

#include "SafeFile.h"

namespace {
QString Key(const QString& path)
{
    // An absolute path makes "data.xml" and its full path one entry; links are not resolved.
    return QFileInfo(path).absoluteFilePath();
}
} // namespace

UnwrittenFiles* UnwrittenFiles::Instance()
{
    // Made on whatever thread asks first (a saver thread may); moved to the application's thread so
    // that the timer and the queued signals run there.
    static UnwrittenFiles* registry = [] {
        auto* made = new UnwrittenFiles;
        if (QCoreApplication* app = QCoreApplication::instance())
            made->moveToThread(app->thread());
        return made;
    }();
    return registry;
}

UnwrittenFiles::UnwrittenFiles() : m_timer(this)
{
    m_timer.setInterval(kRetryIntervalMs);
    // Only Retry::Here entries are retried here; when none is left after a round the timer stops
    // until StartTimerSoon runs again.
    connect(&m_timer, &QTimer::timeout, this, [this] {
        if (RetryKept(false) == 0)
            m_timer.stop();
    });
}

UnwrittenFiles::PathLock UnwrittenFiles::LockPath(const QString& path)
{
    std::shared_ptr<std::mutex> mutex;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // operator[] makes the slot on first use, so every caller of one path gets the same mutex.
        std::shared_ptr<std::mutex>& slot = m_locks[Key(path)];
        if (!slot)
            slot = std::make_shared<std::mutex>();
        mutex = slot;
    }
    // The map never drops a path's mutex, so it outlives the lock.
    return PathLock(*mutex);
}

bool UnwrittenFiles::WriteLocked(const QString& path, const QByteArray& bytes, QString* error, Retry retry)
{
    const QString key = Key(path);
    QString failure;
    // The write runs outside m_mutex, so a slow disk holds up only this path, not lookups of other
    // paths.
    const bool written = SafeWriteFile(path, bytes, &failure);
    const QString reason = written ? QString() : WriteFailureReason(path, failure);
    bool announceFailure = false;
    bool announceWritten = false;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        const auto it = m_kept.find(key);
        if (written) {
            if (it != m_kept.end()) {
                m_kept.erase(it);
                // A success is announced only when it ends an earlier kept failure.
                announceWritten = true;
            }
        } else {
            Kept& kept = m_kept[key];
            // Compared before the entry is updated, so only a first failure or a changed reason is
            // announced.
            announceFailure = kept.reason != reason;
            kept.bytes = bytes;
            kept.reason = reason;
            kept.retry = retry;
        }
    }
    if (announceWritten) {
        qInfo("%s: written after all", qPrintable(key));
        Announce(key, QString(), true);
    }
    if (!written) {
        if (announceFailure) {
            // Once a spell (or a new reason): a full disk fails every try.
            qWarning("%s: not written (%s); kept in memory and written again later", qPrintable(key),
                     qPrintable(reason));
            Announce(key, reason, false);
        }
        // Entries of any other retry mode are left to their owner and start no timer.
        if (retry == Retry::Here)
            StartTimerSoon();
        if (error)
            *error = failure;
    }
    return written;
}

void UnwrittenFiles::KeepWriter(const QString& path, const QString& reason, Writer write)
{
    const QString key = Key(path);
    const PathLock pathLock = LockPath(key); // not while a retry of the path runs
    bool announce = false;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        Kept& kept = m_kept[key];
        announce = kept.reason != reason;
        if (kept.writer) {
            // What was handed over first is written first; a writer that wrote everything writes
            // nothing again.
            kept.writer = [first = std::move(kept.writer), then = std::move(write)](QString* why) {
                // The && stops early: when the first writer fails, the second is not run on that
                // try.
                return first(why) && then(why);
            };
        } else {
            kept.writer = std::move(write);
        }
        // With the bytes cleared and a writer set, Content returns false for this path.
        kept.bytes.clear();
        kept.reason = reason;
        kept.retry = Retry::Here;
    }
    if (announce) {
        qWarning("%s: not written (%s); kept in memory and written again later", qPrintable(key),
                 qPrintable(reason));
        Announce(key, reason, false);
    }
    StartTimerSoon();
}

void UnwrittenFiles::RetryWriter(const QString& path, const Writer& writer)
{
    QString reason;
    const bool written = writer(&reason);
    bool announce = false;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        const auto it = m_kept.find(path);
        // The entry may have been written or cleared meanwhile; then nothing is recorded or
        // announced.
        if (it == m_kept.end())
            return;
        if (written) {
            m_kept.erase(it);
            announce = true;
        } else if (!reason.isEmpty() && reason != it->second.reason) {
            it->second.reason = reason;
            announce = true;
        }
    }
    if (written)
        qInfo("%s: written after all", qPrintable(path));
    if (announce)
        Announce(path, reason, written);
}

bool UnwrittenFiles::Content(const QString& path, QByteArray* bytes) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const auto it = m_kept.find(Key(path));
    // A path kept as a writer has no bytes to hand out.
    if (it == m_kept.end() || it->second.writer)
        return false;
    if (bytes)
        *bytes = it->second.bytes;
    return true;
}

bool UnwrittenFiles::IsUnwritten(const QString& path) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_kept.find(Key(path)) != m_kept.end();
}

QString UnwrittenFiles::Reason(const QString& path) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const auto it = m_kept.find(Key(path));
    return it == m_kept.end() ? QString() : it->second.reason;
}

QList<UnwrittenFiles::Entry> UnwrittenFiles::Entries() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    QList<Entry> entries;
    for (const auto& kept : m_kept)
        entries.append({kept.first, kept.second.reason});
    return entries;
}

int UnwrittenFiles::RetryNow()
{
    return RetryKept(true);
}

int UnwrittenFiles::RetryKept(bool ownersToo)
{
    // Paths are gathered under m_mutex and written after it is released; each is looked up again
    // under its path lock, since its store may have written it in between.
    QStringList paths;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (const auto& kept : m_kept) {
            if (ownersToo || kept.second.retry == Retry::Here)
                paths << kept.first;
        }
    }
    for (const QString& path : paths) {
        const PathLock pathLock = LockPath(path);
        QByteArray bytes;
        Retry retry = Retry::Here;
        Writer writer;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            const auto it = m_kept.find(path);
            if (it == m_kept.end())
                continue; // written meanwhile by its store
            bytes = it->second.bytes;
            retry = it->second.retry;
            writer = it->second.writer;
        }
        // A bytes entry is written again with its recorded retry mode, so it stays with its owner
        // when it fails again.
        if (writer)
            RetryWriter(path, writer);
        else
            WriteLocked(path, bytes, nullptr, retry);
    }
    std::lock_guard<std::mutex> lock(m_mutex);
    // Counts the same set as the round, so entries kept for owners never keep the timer running.
    int left = 0;
    for (const auto& kept : m_kept) {
        if (ownersToo || kept.second.retry == Retry::Here)
            ++left;
    }
    return left;
}

bool UnwrittenFiles::ClaimNotice(const QString& path)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const auto it = m_kept.find(Key(path));
    // True for the first claimant of a kept entry only, so the failure's notice is shown by one
    // caller.
    if (it == m_kept.end() || it->second.noticeClaimed)
        return false;
    it->second.noticeClaimed = true;
    return true;
}

void UnwrittenFiles::Clear()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Drops kept content without writing or announcing it; the path mutexes stay.
    m_kept.clear();
}

void UnwrittenFiles::StartTimerSoon()
{
    // The timer belongs to this object's thread, so it is started by a call queued there rather
    // than from the failing thread.
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (!m_timer.isActive())
                m_timer.start();
        },
        Qt::QueuedConnection);
}

void UnwrittenFiles::Announce(const QString& path, const QString& reason, bool written)
{
    // Queued to this object's thread, so receivers run there whichever thread failed, after the
    // caller has released m_mutex.
    QMetaObject::invokeMethod(
        this,
        [this, path, reason, written] {
            if (written)
                emit sig_FileWritten(path);
            else
                emit sig_FileNotWritten(path, reason);
        },
        Qt::QueuedConnection);
}
