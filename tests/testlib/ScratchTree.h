#pragma once
// A throw-away installation tree for tests: <root>/bin is the program folder, beside it
// Organization/, Language/ and the skin folders, as in the runnable tree. ProgramDir() points at
// <root>/bin while the object lives.
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>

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
