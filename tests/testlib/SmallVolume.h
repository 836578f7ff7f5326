#pragma once
// A small file system that a test mounts for itself where the machine allows it (root, with the right
// to mount): a tmpfs of a given size, or an ext4 image on a loop device with blocks reserved for root.
// Mounted on a scratch folder while the object lives; unmounted when it goes. Where the mount is
// refused (no rights, no loop devices, no mkfs.ext4), Make... returns null and says why, and the test
// skips that case.
//
// Fill() writes a filler file until the volume has no room left (a write fails with ENOSPC), so the
// next write of the code under test meets a full disk; Free() removes the filler. UseAllInodes() and
// MakeReadOnly() make a volume on which no file can be made or no write done.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <cerrno>
#include <fcntl.h>
#include <memory>
#include <unistd.h>

class SmallVolume {
public:
    // moreOptions: further mount options ("nr_inodes=8").
    static std::unique_ptr<SmallVolume> MakeTmpfs(int sizeKiB, QString* why,
                                                  const QString& moreOptions = QString())
    {
        std::unique_ptr<SmallVolume> v(new SmallVolume);
        if (!v->m_dir.isValid())
            return Refused(why, QStringLiteral("no scratch folder"));
        QString options = QStringLiteral("size=%1k").arg(sizeKiB);
        if (!moreOptions.isEmpty())
            options += QLatin1Char(',') + moreOptions;
        if (!v->Run("mount", {"-t", "tmpfs", "-o", options, "tmpfs", v->Path()}, why))
            return nullptr;
        v->m_mounted = true;
        return v;
    }

    // An ext4 image of sizeMiB with reservedPercent of its blocks kept for root.
    static std::unique_ptr<SmallVolume> MakeExt4(int sizeMiB, int reservedPercent, QString* why)
    {
        std::unique_ptr<SmallVolume> v(new SmallVolume);
        if (!v->m_dir.isValid() || !v->m_imageDir.isValid())
            return Refused(why, QStringLiteral("no scratch folder"));
        const QString image = v->m_imageDir.filePath(QStringLiteral("volume.img"));
        QFile file(image);
        if (!file.open(QIODevice::WriteOnly) || !file.resize(qint64(sizeMiB) << 20))
            return Refused(why, QStringLiteral("cannot make the image file"));
        file.close();
        if (!v->Run("mkfs.ext4", {"-q", "-F", "-m", QString::number(reservedPercent), image}, why))
            return nullptr;
        if (!v->Run("mount", {"-o", "loop", image, v->Path()}, why))
            return nullptr;
        v->m_mounted = true;
        return v;
    }

    ~SmallVolume()
    {
        if (m_mounted) {
            QString ignored;
            Run("umount", {"-l", Path()}, &ignored);
        }
    }
    SmallVolume(const SmallVolume&) = delete;
    SmallVolume& operator=(const SmallVolume&) = delete;

    QString Path() const { return m_dir.path(); }

    // Mounted again read-only: every write fails with EROFS, also root's.
    bool MakeReadOnly(QString* why) { return Run("mount", {"-o", "remount,ro", Path()}, why); }

    // Makes empty files until the volume has no free inode left; true when the last one failed with
    // ENOSPC.
    bool UseAllInodes()
    {
        for (int i = 0; i < 1000000; ++i) {
            const QByteArray path = QFile::encodeName(Path() + QStringLiteral("/.inode%1").arg(i));
            const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL, 0600);
            if (fd < 0)
                return errno == ENOSPC;
            ::close(fd);
        }
        return false;
    }

    // Writes the filler until the volume is full; true when the last write failed with ENOSPC.
    bool Fill()
    {
        const QByteArray path = QFile::encodeName(Path() + QStringLiteral("/.filler"));
        const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_APPEND, 0600);
        if (fd < 0)
            return false;
        static const char block[4096] = {};
        bool full = false;
        for (;;) {
            const ssize_t n = ::write(fd, block, sizeof block);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0) {
                full = errno == ENOSPC;
                break;
            }
        }
        // The last partial blocks: a write of one byte at a time takes what is left.
        while (full && ::write(fd, block, 1) == 1) {
        }
        ::fsync(fd);
        ::close(fd);
        return full;
    }

    void Free() { QFile::remove(Path() + QStringLiteral("/.filler")); }

private:
    SmallVolume() = default;

    static std::unique_ptr<SmallVolume> Refused(QString* why, const QString& text)
    {
        if (why)
            *why = text;
        return nullptr;
    }

    static bool Run(const QString& program, const QStringList& args, QString* why)
    {
        QProcess p;
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(program, args);
        if (!p.waitForFinished(30000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
            if (why)
                *why = QStringLiteral("%1 refused: %2")
                           .arg(program, QString::fromLocal8Bit(p.readAll()).trimmed() + QLatin1Char(' ') +
                                             p.errorString());
            return false;
        }
        return true;
    }

    QTemporaryDir m_dir;
    QTemporaryDir m_imageDir;
    bool m_mounted = false;
};
