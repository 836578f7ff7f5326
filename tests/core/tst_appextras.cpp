// Skin pictures of the context, the first start of a fresh installation, the single-instance guard
// and the device filter model.
#include <QProcess>
#include <QScopeGuard>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QtTest>
#include <csignal>
#include <dlfcn.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#include "CAppContext.h"
#include "CMyDeviceFilterModel.h"
#include "CSingleInstance.h"
#include "InstallDefaults.h"
#include "ScratchTree.h"
#include "SmallVolume.h"

namespace {
void SavePicture(const QString& path, int w, int h, QColor colour)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QImage image(w, h, QImage::Format_ARGB32);
    image.fill(colour);
    image.save(path);
}

// Data folders on which the lock file cannot be written or locked.
enum LockFolder { ReadOnlyWithLockFile, ReadOnlyWithoutLockFile, NoFreeInode, NoLocks };
} // namespace

class TstAppExtras : public QObject {
    Q_OBJECT
private slots:
    void skinPictures()
    {
        ScratchTree tree;
        tree.Write("Organization/Config.ini", "[style]\nstyle=1\n");
        SavePicture(tree.Path("ResourcesBlank/TreeIcon/CameraMonitor.png"), 16, 16, Qt::red);
        SavePicture(tree.Path("ResourcesBlank/TreeIcon/Group.png"), 16, 16, Qt::blue);
        SavePicture(tree.Path("ResourcesBlank/TabImages/close.png"), 30, 20, Qt::green);
        SavePicture(tree.Path("strip.png"), 100, 60, Qt::gray);
        SavePicture(tree.Path("wide.png"), 200, 100, Qt::gray);
        CAppContext* ctx = CAppContext::GetInstance();
        ctx->LoadImages();

        QIcon* a = ctx->GetTreeIcon(2, 0);
        QIcon* b = ctx->GetTreeIcon(2, 2);
        QVERIFY(a && b && a != b); // the same picture, loaded twice
        QCOMPARE(a->pixmap(16).toImage().pixelColor(4, 4), QColor(Qt::red));
        QCOMPARE(b->pixmap(16).toImage().pixelColor(4, 4), QColor(Qt::red));
        QVERIFY(ctx->GetTreeIcon(5, 1));
        QVERIFY(ctx->GetTreeIcon(1, 1)->pixmap(16).isNull()); // file missing: an empty picture
        QCOMPARE(ctx->GetTreeIcon(0, 3), nullptr);            // no such cell
        QCOMPARE(ctx->GetTreeIcon(9, 0), nullptr);
        QCOMPARE(ctx->GetTreeIconPath("Emap"), ctx->strSkinPath + "/TreeIcon/Emap.png");
        QCOMPARE(ctx->GetTabImage(6).size(), QSize(30, 20)); // close.png
        QVERIFY(ctx->GetTabImage(0).isNull());
        QVERIFY(ctx->GetTabImage(23).isNull());

        QCOMPARE(ctx->CutPixmapColumn(tree.Path("strip.png"), 3, 1).size(), QSize(33, 60));
        QCOMPARE(ctx->CutPixmapRow(tree.Path("strip.png"), 4, 3).size(), QSize(100, 15));
        QVERIFY(ctx->CutPixmapColumn(QString(), 3, 0).isNull());
        QVERIFY(ctx->CutPixmapColumn(tree.Path("strip.png"), 0, 0).isNull());
        QVERIFY(ctx->CutPixmapColumn(tree.Path("strip.png"), 3, 5).isNull()); // beyond the picture
        QCOMPARE(ctx->MakeCaptionPixmap(tree.Path("wide.png"), "Cam 1").size(), QSize(100, 50));
        CAppContext::Destroy();
    }

    void installDefaultsOnlyOnFreshFolder()
    {
        ScratchTree tree;
        QVERIFY(!WriteInstallDefaults(tree.Path("Organization"))); // no data folder
        tree.MakeDir("Organization");
        QVERIFY(WriteInstallDefaults(tree.Path("Organization")));
        QSettings written(tree.Path("Organization/Config.ini"), QSettings::IniFormat);
        QCOMPARE(written.value("Login/First").toString(), QString("true"));
        QCOMPARE(written.value("style/style").toString(), QString("1"));
        QCOMPARE(written.value("System/Language").toString(), QString("English"));

        // An existing file stays.
        tree.Write("Organization/Config.ini", "[Login]\nFirst=false\n");
        QVERIFY(!WriteInstallDefaults(tree.Path("Organization"))); // an existing file stays
        QFile f(tree.Path("Organization/Config.ini"));
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("[Login]\nFirst=false\n"));
        f.close();

        // A lost one (empty after a write never flushed, or no readable line) makes way: the first run
        // is due again, and what held more than blanks is kept aside.
        for (const QByteArray& lost : {QByteArray(), QByteArray("\x89PNG\r\n\x1a\n\x7f\x01=\x03\n")}) {
            QFile::remove(tree.Path("Organization/Config.ini.damaged"));
            tree.Write("Organization/Config.ini", lost);
            QVERIFY(WriteInstallDefaults(tree.Path("Organization")));
            QSettings again(tree.Path("Organization/Config.ini"), QSettings::IniFormat);
            QCOMPARE(again.value("Login/First").toString(), QString("true"));
            QCOMPARE(again.value("System/Language").toString(), QString("English"));
            QFile kept(tree.Path("Organization/Config.ini.damaged"));
            QCOMPARE(kept.exists(), !lost.isEmpty());
            if (!lost.isEmpty()) {
                QVERIFY(kept.open(QIODevice::ReadOnly));
                QCOMPARE(kept.readAll(), lost);
            }
        }
    }

    void singleInstance()
    {
        const QString id = QStringLiteral("zorvik-test-%1").arg(QCoreApplication::applicationPid());
        QTemporaryDir folder;
        const QString lock = folder.filePath(QStringLiteral("Zorvik.lock"));
        CSingleInstance first(id, lock);
        QVERIFY(!first.isRunning());
        QVERIFY(!first.sendMessage("to myself"));
        QStringList received;
        connect(&first, &CSingleInstance::messageReceived, this, [&](const QString& m) { received << m; });

        bool secondRunning = false, delivered = false;
        std::thread later([&] {
            CSingleInstance second(id, lock);
            secondRunning = second.isRunning();
            delivered = second.sendMessage(QStringLiteral("open камера 3"));
        });
        QTRY_COMPARE(received, QStringList{"open камера 3"});
        later.join();
        QVERIFY(secondRunning);
        QVERIFY(delivered);
    }

    // A program started by a restart finds its data folder still held by the program that restarted,
    // which is ending: it waits for that end (bounded) and then takes the folder. A holder that is
    // another process is not waited for. The holder here is flock(1) on the lock file, for a second.
    void restartWaitsForTheEndingHolder_data()
    {
        QTest::addColumn<bool>("restartOfHolder");
        QTest::newRow("restarted by the holder") << true;
        QTest::newRow("another process holds it") << false;
    }
    void restartWaitsForTheEndingHolder()
    {
        QFETCH(bool, restartOfHolder);
        QTemporaryDir data;
        QVERIFY(data.isValid());
        const QString id = QStringLiteral("zorvik-test-restart-%1").arg(QCoreApplication::applicationPid());
        const QString lockPath = CSingleInstance::DataFolderLockPath(data.path());
        QProcess holder;
        holder.start(QStringLiteral("flock"), {lockPath, QStringLiteral("sleep"), QStringLiteral("1")});
        QVERIFY(holder.waitForStarted(5000));
        QTRY_VERIFY_WITH_TIMEOUT(CSingleInstance(id, lockPath).isRunning(), 5000);
        {
            QFile file(lockPath); // as the holding program writes it
            QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write(QByteArray::number(holder.processId()) + '\n');
        }
        CSingleInstance started(id, lockPath);
        QVERIFY(started.isRunning());
        QCOMPARE(started.holderPid(), holder.processId());
        QElapsedTimer waited;
        waited.start();
        const qint64 restartOf = restartOfHolder ? holder.processId() : holder.processId() + 1;
        QCOMPARE(started.waitForHolder(restartOf, 60000), restartOfHolder);
        if (restartOfHolder) {
            QVERIFY(holder.waitForFinished(5000)); // it had ended
            QVERIFY(!started.isRunning());
            QCOMPARE(started.holderPid(), QCoreApplication::applicationPid());
            QVERIFY(CSingleInstance(id, lockPath).isRunning()); // now held by this one
        } else {
            QVERIFY(waited.elapsed() < 1000);
            QVERIFY(started.isRunning());
        }
        holder.waitForFinished(5000);
    }

    // The lock goes with its holder: a kill leaves the folder free at once.
    void killedHolderFreesTheFolder()
    {
        QTemporaryDir data;
        QVERIFY(data.isValid());
        const QString id = QStringLiteral("zorvik-test-kill-%1").arg(QCoreApplication::applicationPid());
        const QString lockPath = CSingleInstance::DataFolderLockPath(data.path());
        QProcess holder;
        // -o: the lock is flock's own, not its command's.
        holder.start(QStringLiteral("flock"),
                     {QStringLiteral("-o"), lockPath, QStringLiteral("sleep"), QStringLiteral("20")});
        QVERIFY(holder.waitForStarted(5000));
        QTRY_VERIFY_WITH_TIMEOUT(CSingleInstance(id, lockPath).isRunning(), 5000);
        ::kill(pid_t(holder.processId()), SIGKILL);
        QTRY_VERIFY_WITH_TIMEOUT(!CSingleInstance(id, lockPath).isRunning(), 5000);
        holder.waitForFinished(5000);
    }

    // Only a lock another process holds keeps a later instance out. A read-only data folder still locks
    // its existing lock file (whose process id may be an earlier run's: the holder is the one the system
    // lists); where no lock can be had (no lock file and none can be made, a file system without locks)
    // every instance runs, unprotected, and says so in the log. Real tmpfs mounts; the file system
    // without locks is flock() failing with ENOLCK (FlockShim.c, which ctest preloads).
    void lockOnFoldersThatRefuseIt_data()
    {
        QTest::addColumn<int>("folder");
        QTest::addColumn<bool>("locked");
        QTest::newRow("read-only, lock file present") << int(ReadOnlyWithLockFile) << true;
        QTest::newRow("read-only, no lock file") << int(ReadOnlyWithoutLockFile) << false;
        QTest::newRow("no free inode, no lock file") << int(NoFreeInode) << false;
        QTest::newRow("no locks on the file system") << int(NoLocks) << false;
    }
    void lockOnFoldersThatRefuseIt()
    {
        QFETCH(int, folder);
        QFETCH(bool, locked);
        QTemporaryDir plain;
        std::unique_ptr<SmallVolume> volume;
        QString dataFolder = plain.path();
        const auto restore = qScopeGuard([] { qunsetenv("ZORVIK_FLOCK_FAILS"); });
        if (folder == NoLocks) {
            if (!dlsym(RTLD_DEFAULT, "zorvik_flock_shim_loaded"))
                QSKIP("needs FlockShim.c in LD_PRELOAD (ctest sets it)");
            qputenv("ZORVIK_FLOCK_FAILS", "/Zorvik.lock");
        } else {
            QString why;
            volume = SmallVolume::MakeTmpfs(
                256, &why, folder == NoFreeInode ? QStringLiteral("nr_inodes=8") : QString());
            if (!volume)
                QSKIP(qPrintable(why));
            dataFolder = volume->Path();
            if (folder == ReadOnlyWithLockFile) {
                QFile earlier(CSingleInstance::DataFolderLockPath(dataFolder));
                QVERIFY(earlier.open(QIODevice::WriteOnly));
                earlier.write("1\n"); // the process id of an earlier run
            }
            if (folder == NoFreeInode)
                QVERIFY(volume->UseAllInodes());
            else
                QVERIFY2(volume->MakeReadOnly(&why), qPrintable(why));
        }
        const QString lockPath = CSingleInstance::DataFolderLockPath(dataFolder);
        const QString id = QStringLiteral("zorvik-test-folder-%1").arg(QCoreApplication::applicationPid());
        const QRegularExpression unprotected(
            QStringLiteral("Zorvik\\.lock: the instance lock .* running without it"));
        if (!locked) {
            QTest::ignoreMessage(QtWarningMsg, unprotected);
            QTest::ignoreMessage(QtWarningMsg, unprotected);
        }
        CSingleInstance first(id, lockPath);
        QVERIFY(!first.isRunning());
        QCOMPARE(first.isUnprotected(), !locked);
        CSingleInstance second(id, lockPath);
        QCOMPARE(second.isRunning(), locked);
        QCOMPARE(second.isUnprotected(), !locked);
        if (locked)
            QCOMPARE(second.holderPid(), QCoreApplication::applicationPid());
    }

    // Something put in the lock file's place is never written through: a symbolic link (to a store,
    // or dangling into the data folder, where following it would create the store) is not followed,
    // and this one runs unprotected and says why; a hard link to a store, or a pipe, is locked (a
    // second instance is kept out) but nothing is written into it. The store keeps its bytes.
    void whatStandsInTheLockFilesPlace_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("locked");
        QTest::newRow("a link to a store") << QStringLiteral("link") << false;
        QTest::newRow("a dangling link") << QStringLiteral("dangling") << false;
        QTest::newRow("a hard link to a store") << QStringLiteral("hard") << true;
        QTest::newRow("a pipe") << QStringLiteral("pipe") << true;
    }
    void whatStandsInTheLockFilesPlace()
    {
        QFETCH(QString, kind);
        QFETCH(bool, locked);
        QTemporaryDir data;
        const QString store = data.filePath(QStringLiteral("userinfo.xml"));
        const QByteArray users = "<UserInfo><user name=\"admin\"/></UserInfo>\n";
        {
            QFile f(store);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(users);
        }
        const QString lockPath = CSingleInstance::DataFolderLockPath(data.path());
        const QByteArray lockName = QFile::encodeName(lockPath);
        const QString missing = data.filePath(QStringLiteral("MonitorScheme.xml"));
        if (kind == QLatin1String("link"))
            QVERIFY(QFile::link(store, lockPath));
        else if (kind == QLatin1String("dangling"))
            QVERIFY(QFile::link(missing, lockPath));
        else if (kind == QLatin1String("hard"))
            QCOMPARE(::link(QFile::encodeName(store).constData(), lockName.constData()), 0);
        else
            QCOMPARE(::mkfifo(lockName.constData(), 0600), 0);
        const QString id = QStringLiteral("zorvik-test-link-%1").arg(QCoreApplication::applicationPid());
        if (locked) {
            const QRegularExpression unwritten(
                QStringLiteral("Zorvik\\.lock: the instance lock is not a plain file of one name"));
            QTest::ignoreMessage(QtWarningMsg, unwritten);
            QTest::ignoreMessage(QtWarningMsg, unwritten);
        } else {
            const QRegularExpression refused(QStringLiteral(
                "Zorvik\\.lock: the instance lock is a symbolic link, which is not followed .* running "
                "without it"));
            QTest::ignoreMessage(QtWarningMsg, refused);
            QTest::ignoreMessage(QtWarningMsg, refused);
        }
        CSingleInstance first(id, lockPath);
        QVERIFY(!first.isRunning());
        QCOMPARE(first.isUnprotected(), !locked);
        CSingleInstance second(id, lockPath);
        QCOMPARE(second.isRunning(), locked);
        QFile f(store);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), users);
        QVERIFY(!QFileInfo::exists(missing));
    }

    // The holder of a flock() as /proc/locks lists it: POSIX locks and waiters are not holders.
    void flockHolderInTheLocksList()
    {
        const QByteArray locks = "1: POSIX  ADVISORY  WRITE 300 00:2f:77 0 EOF\n"
                                 "2: FLOCK  ADVISORY  WRITE 4711 00:2f:77 0 EOF\n"
                                 "2: -> FLOCK  ADVISORY  WRITE 4712 00:2f:78 0 EOF\n"
                                 "3: FLOCK  ADVISORY  WRITE 99 103:01:77 0 EOF\n";
        QCOMPARE(CSingleInstance::ParseFlockHolder(locks, 0, 0x2f, 77), qint64(4711));
        QCOMPARE(CSingleInstance::ParseFlockHolder(locks, 0x103, 1, 77), qint64(99));
        QCOMPARE(CSingleInstance::ParseFlockHolder(locks, 0, 0x2f, 78), qint64(0)); // waiting only
        QCOMPARE(CSingleInstance::ParseFlockHolder(locks, 0, 0x2f, 7), qint64(0));
        QCOMPARE(CSingleInstance::ParseFlockHolder("2: FLOCK  ADVISORY  WRITE x 00:2f:77 0 EOF", 0, 0x2f, 77),
                 qint64(0));
    }

    void deviceFilter_data()
    {
        QTest::addColumn<int>("flags");
        QTest::addColumn<QStringList>("shown");
        const QStringList rows{"Record", "Event", "record", "Dvr", "Cam", "xyz"};
        QTest::newRow("all four") << 15 << QStringList{"Record", "Event", "Dvr", "Cam"};
        QTest::newRow("E only") << 2 << QStringList{"Event"};
        QTest::newRow("R and D") << 5 << QStringList{"Record", "Dvr"};
        QTest::newRow("none") << 0 << QStringList{};
    }
    void deviceFilter()
    {
        QFETCH(int, flags);
        QFETCH(QStringList, shown);
        QStandardItemModel source;
        for (const char* text : {"Record", "Event", "record", "Dvr", "Cam", "xyz"})
            source.appendRow(new QStandardItem(QString::fromLatin1(text)));
        CMyDeviceFilterModel model;
        model.setSourceModel(&source);
        model.SetTypeFilter(flags);
        QStringList actual;
        for (int r = 0; r < model.rowCount(); ++r)
            actual << model.index(r, 0).data().toString();
        QCOMPARE(actual, shown);
    }
};

QTEST_MAIN(TstAppExtras)
#include "tst_appextras.moc"
