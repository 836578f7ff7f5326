// Stores killed mid-save: a process saves one store over and over and is killed at a random moment,
// twenty times a store. Every time the file must load whole (the old content or the new, never a cut
// one), and no lock of a killed settings writer may outlive the next start (RemoveStaleConfigLock).
// Prints "N trials, M survived, K lost" a store.
#include <QProcess>
#include <QRandomGenerator>
#include <QSettings>
#include <QThread>
#include <QtTest>
#include <csignal>
#include <tinyxml2.h>

#include "StaleLocks.h"
#include "XmlStoreFile.h"

namespace {
constexpr int kTrials = 20;
// A kill lands within this much time after the first save: saves of these small files take a
// fraction of a millisecond to a few, so the moments spread over many writes and their parts.
constexpr int kLongestWaitUs = 30000;

bool LoadsWhole(const QString& path)
{
    if (path.endsWith(QLatin1String(".ini"))) {
        QSettings settings(path, QSettings::IniFormat);
        return settings.status() == QSettings::NoError &&
               settings.contains(QStringLiteral("Storage/MiniLimitSpace"));
    }
    tinyxml2::XMLDocument doc;
    XmlStoreFile file;
    return file.Load(path, nullptr, &doc) == kStoreOk && doc.FirstChildElement() != nullptr;
}
} // namespace

class TstStoreKills : public QObject {
    Q_OBJECT
private slots:
    void killedMidSave_data()
    {
        QTest::addColumn<QString>("store");
        for (const char* store : {"Config.ini", "data.xml", "alarmlink.xml", "backup.xml", "backupPeriod.xml",
                                  "MonitorScheme.xml"})
            QTest::newRow(store) << QString::fromLatin1(store);
    }
    void killedMidSave()
    {
        QFETCH(QString, store);
        int survived = 0;
        int lost = 0;
        int locksLeft = 0;
        for (int trial = 0; trial < kTrials; ++trial) {
            QTemporaryDir data;
            // The child's scratch copies go in a folder of the trial's own, so that what a kill leaves
            // there goes with the trial instead of staying in the system's temporary folder.
            QTemporaryDir scratch;
            QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
            environment.insert(QStringLiteral("TMPDIR"), scratch.path());
            QProcess child;
            child.setProcessEnvironment(environment);
            child.start(QStringLiteral(STORE_SAVER_CHILD), {store, data.path()});
            QVERIFY(child.waitForStarted());
            QVERIFY2(child.waitForReadyRead(20000), "the child never saved");
            // The kill's moment is the trial's random part.
            QThread::usleep(QRandomGenerator::global()->bounded(kLongestWaitUs));
            ::kill(pid_t(child.processId()), SIGKILL);
            QVERIFY(child.waitForFinished(20000));
            const QString path = data.filePath(store);
            LoadsWhole(path) ? ++survived : ++lost;
            const QString lock = path + QStringLiteral(".lock");
            if (QFileInfo::exists(lock)) {
                ++locksLeft;
                RemoveStaleConfigLock(data.path()); // what the next start does
            }
            QVERIFY2(!QFileInfo::exists(lock), "a stale lock outlived the start");
        }
        qInfo("%s: %d trials, %d survived, %d lost (%d locks left by the kill)", qPrintable(store), kTrials,
              survived, lost, locksLeft);
        QCOMPARE(lost, 0);
    }
};

QTEST_GUILESS_MAIN(TstStoreKills)
#include "tst_store_kills.moc"
