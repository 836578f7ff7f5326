#pragma once
// A throw-away installation tree for tests: <root>/bin is the program folder, beside it
// Organization/, Language/ and the skin folders, as in the runnable tree. ProgramDir() points at
// <root>/bin while the object lives. Also: the files under a folder, and a device file to aim at.
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include "ProgramDir.h"

class ScratchTree {
public:
    ScratchTree()
    {
        QDir(m_dir.path()).mkpath(QStringLiteral("bin"));
        OverrideProgramDir(Bin());
    }
    ~ScratchTree() { OverrideProgramDir(QString()); }

    QString Root() const { return m_dir.path(); }
    QString Bin() const { return m_dir.path() + QStringLiteral("/bin"); }
    QString Path(const QString& relative) const { return m_dir.path() + QLatin1Char('/') + relative; }

    void MakeDir(const QString& relative) const { QDir(m_dir.path()).mkpath(relative); }

    // Writes a file (creating its folders) with exactly these bytes.
    void Write(const QString& relative, const QByteArray& bytes) const
    {
        const QString path = Path(relative);
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        if (f.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            f.write(bytes);
            f.flush();
            // QSettings keeps parsed files and re-reads one only when its size or time changed;
            // two rewrites within one clock tick would look unchanged.
            static int tick = 0;
            f.setFileTime(QDateTime::currentDateTime().addSecs(++tick), QFileDevice::FileModificationTime);
        }
    }

private:
    QTemporaryDir m_dir;
};

// Every file under a folder and its subfolders (what a snapshot or a recording left there).
inline QStringList FilesUnder(const QString& folder)
{
    QStringList files;
    QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << it.next();
    return files;
}

// A device file for a test to aim a write at: a twin of /dev/null made at path (a character device of
// the same numbers), which a faulty write may replace harmlessly. Where the system lets the test make
// no device (no CAP_MKNOD), /dev/null itself, which such a user cannot replace. The path to use.
inline QString MakeDeviceFile(const QString& path)
{
    if (::mknod(QFile::encodeName(path).constData(), S_IFCHR | 0666, makedev(1, 3)) == 0)
        return path;
    return QStringLiteral("/dev/null");
}
