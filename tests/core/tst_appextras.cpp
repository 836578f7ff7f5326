// Skin pictures of the context, the first start of a fresh installation, the single-instance guard
// and the device filter model.
#include <QProcess>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QtTest>
#include <csignal>
#include <thread>

#include "CAppContext.h"
#include "CMyDeviceFilterModel.h"
#include "CSingleInstance.h"
#include "InstallDefaults.h"
#include "ScratchTree.h"

namespace {
void SavePicture(const QString& path, int w, int h, QColor colour)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QImage image(w, h, QImage::Format_ARGB32);
    image.fill(colour);
    image.save(path);
}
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

        tree.Write("Organization/Config.ini", "[Login]\nFirst=false\n");
        QVERIFY(!WriteInstallDefaults(tree.Path("Organization"))); // an existing file stays
        QFile f(tree.Path("Organization/Config.ini"));
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("[Login]\nFirst=false\n"));
    }

    void singleInstance()
    {
        const QString id = QStringLiteral("zorvik-test-%1").arg(QCoreApplication::applicationPid());
        CSingleInstance first(id);
        QVERIFY(!first.isRunning());
        QVERIFY(!first.sendMessage("to myself"));
        QStringList received;
        connect(&first, &CSingleInstance::messageReceived, this, [&](const QString& m) { received << m; });

        bool secondRunning = false, delivered = false;
        std::thread later([&] {
            CSingleInstance second(id);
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
