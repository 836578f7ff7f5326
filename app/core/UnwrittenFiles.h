#pragma once
// The program's files whose last write failed (a full disk, a folder that cannot be written), with what
// they should hold. A store that keeps its records in memory writes through here (SafeFile's
// KeepUnwritten): when the write fails, the content it meant to write is kept in memory with the
// system's reason, loads of that file read the kept content (so a change never disappears from the
// program while it waits for the disk), and the content is written again, every kRetryIntervalMs and
// whenever RetryNow is called, until a write of the file succeeds. At exit the program tells the
// operator which files are still unwritten (and may try again).
//
// A file whose owner writes it again on its own schedule (data.xml's saver thread) is kept with
// Retry::ByOwner: the timer leaves it to its owner, RetryNow writes it too.
//
// A store that keeps what it could not write in a form of its own (the rows of a database its writer
// could not commit) hands them over when it closes (KeepWriter): the file is listed as the others
// are, and written again with the store's own write function.
//
// Threads: every function may be called on any thread; all writes of one file in this process are
// serialised by its path lock. The signals are emitted on the thread the object lives on (the GUI
// thread), always queued, so that a receiver may open a dialog without running inside a write.
#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>
#include <functional>
#include <map>
#include <memory>
#include <mutex>

class UnwrittenFiles : public QObject {
    Q_OBJECT
public:
    // Often enough that space freed on the disk is used within seconds; each try of a file that
    // still cannot be written costs one failed write.
    static constexpr int kRetryIntervalMs = 10000;

    enum class Retry { Here, ByOwner };

    struct Entry {
        QString path;   // absolute
        QString reason; // what the system said ("No space left on device")
    };

    // The program's registry, living on the application's thread (made on first use).
    static UnwrittenFiles* Instance();

    // Serialises the writes of one file in this process: held across a whole read, change and write.
    using PathLock = std::unique_lock<std::mutex>;
    PathLock LockPath(const QString& path);

    // Writes bytes to path (SafeWriteFile) while the caller holds the path's lock. A failure keeps the
    // bytes with the reason, and *error names the file and the reason; a success drops what was
    // kept for the file. Announces a file that stops or starts being written.
    bool WriteLocked(const QString& path, const QByteArray& bytes, QString* error, Retry retry);

    // What a store could not write to path before it closed, handed over as a write function: write
    // runs on the thread that retries (the timer's or RetryNow's caller), returns true once
    // everything is written, else false with the system's reason. A second handing over of the same
    // path writes what the first held first. The file is unwritten (IsUnwritten, Entries, the exit
    // box) until a write succeeds; it has no Content.
    using Writer = std::function<bool(QString* reason)>;
    void KeepWriter(const QString& path, const QString& reason, Writer write);

    // What is kept for path (the content its last failed write meant it to have); false when the file
    // was written, or when a store's writer keeps it (KeepWriter).
    bool Content(const QString& path, QByteArray* bytes) const;
    bool IsUnwritten(const QString& path) const;
    // The system's reason of the file's last failed write; empty when it was written.
    QString Reason(const QString& path) const;
    QList<Entry> Entries() const;

    // Writes every kept file again, those of their owners too. Returns how many are still unwritten.
    int RetryNow();

    // Once for each spell in which the file cannot be written: true for the first caller (the one
    // page that tells the operator), false for every later one until the file has been written.
    bool ClaimNotice(const QString& path);

    // Drops everything kept, without writing it (a test's clean start).
    void Clear();

signals:
    // The file could not be written (the first failure of a spell, or a new reason).
    void sig_FileNotWritten(const QString& path, const QString& reason);
    // A file that could not be written has been written.
    void sig_FileWritten(const QString& path);

private:
    UnwrittenFiles();
    struct Kept {
        QByteArray bytes;
        QString reason;
        Retry retry = Retry::Here;
        bool noticeClaimed = false;
        Writer writer; // set: kept by a store's writer (KeepWriter), bytes unused
    };
    // Runs a kept writer of path again (path's lock held).
    void RetryWriter(const QString& path, const Writer& writer);
    // Writes the kept entries of the given paths again (the timer: those kept with Retry::Here).
    int RetryKept(bool ownersToo);
    void StartTimerSoon();
    void Announce(const QString& path, const QString& reason, bool written);

    mutable std::mutex m_mutex; // guards m_kept and m_locks
    std::map<QString, Kept> m_kept;
    std::map<QString, std::shared_ptr<std::mutex>> m_locks;
    QTimer m_timer; // GUI thread only
};
