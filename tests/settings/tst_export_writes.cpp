// The device list export, the log export and the configuration backup are judged by their writer alone,
// given the path the operator chose: where the name leads (a link the operator chose is followed to its
// file), then the folder opened once and judged by what was opened, the file made new in it and renamed
// within it. A link put at the file's name since is replaced, never followed, and a folder that is, or
// leads to, the data folder is refused, also when another thread swaps them in during the write.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtTest>
#include <atomic>
#include <functional>
#include <thread>
#include <unistd.h>

#include "ConfigBackupRules.h"
#include "DeviceListFile.h"
#include "LogExport.h"
#include "ScratchTree.h"
#include "SystemConfigRules.h"

namespace {

using Export = std::function<bool(const QString& path, QString* error)>;

// The three exports, each writing a small file.
QList<QPair<const char*, Export>> Exports()
{
    return {
        {"device list",
         [](const QString& path, QString* error) {
             QStringList left;
             return WriteDeviceList(path, std::vector<DEVICE_INFO>(1), &left, error);
         }},
        {"log",
         [](const QString& path, QString* error) {
             const LogTableSnapshot table{{"No.", "Time"}, {{"1", "t"}}};
             return WriteLogExport(path, table, error) == kLogExportWritten;
         }},
        {"configuration backup",
         [](const QString& path, QString* error) {
             return ConfigBackup::WriteBackup(path, SystemConfigValues(), error);
         }},
    };
}

QByteArray Bytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(unreadable)");
}

bool Link(const QString& target, const QString& at)
{
    return ::symlink(QFile::encodeName(target).constData(), QFile::encodeName(at).constData()) == 0;
}

const QByteArray kDevices = "<Devices><Device name=\"the operator's\"/></Devices>\n";

} // namespace

class TstExportWrites : public QObject {
    Q_OBJECT
private slots:
    // The chosen name is a link: a link to data.xml is refused (the reason said, the link and data.xml
    // left as they are), a link to another file of the user's leads the export to that file, the link
    // left as it is. A folder that is a link to the data folder is refused.
    void aChosenLinkIsJudgedWhereItLeads_data()
    {
        QTest::addColumn<int>("which");
        for (int i = 0; i < Exports().size(); ++i)
            QTest::addRow("%s", Exports().at(i).first) << i;
    }
    void aChosenLinkIsJudgedWhereItLeads()
    {
        QFETCH(int, which);
        const Export write = Exports().at(which).second;
        ScratchTree tree;
        tree.Write(QStringLiteral("Organization/data.xml"), kDevices);
        tree.Write(QStringLiteral("op/mine.xml"), kDevices);
        const QString data = tree.Path(QStringLiteral("Organization/data.xml"));
        const QString mine = tree.Path(QStringLiteral("op/mine.xml"));
        const QString path = tree.Path(QStringLiteral("op/export.xml"));
        QVERIFY(Link(data, path));
        QString error;
        QVERIFY(!write(path, &error));
        QVERIFY2(error.contains(QStringLiteral("data folder")), qPrintable(error));
        QCOMPARE(Bytes(data), kDevices);
        QCOMPARE(QFileInfo(path).symLinkTarget(), data);

        QVERIFY(QFile::remove(path));
        QVERIFY(Link(mine, path));
        error.clear();
        QVERIFY2(write(path, &error), qPrintable(error));
        QCOMPARE(QFileInfo(path).symLinkTarget(), mine);
        QVERIFY(!Bytes(mine).isEmpty() && Bytes(mine) != kDevices);

        // A folder that is a link to the data folder.
        const QString out = tree.Path(QStringLiteral("out"));
        QVERIFY(Link(tree.Path(QStringLiteral("Organization")), out));
        const QStringList before =
            QDir(tree.Path(QStringLiteral("Organization"))).entryList(QDir::AllEntries | QDir::Hidden);
        error.clear();
        QVERIFY(!write(out + QStringLiteral("/data.xml"), &error));
        QVERIFY2(!error.isEmpty(), "a refusal says why");
        QCOMPARE(QDir(tree.Path(QStringLiteral("Organization"))).entryList(QDir::AllEntries | QDir::Hidden),
                 before);
        QCOMPARE(Bytes(tree.Path(QStringLiteral("Organization/data.xml"))), kDevices);
    }

    // Another thread swaps the export's name between nothing and a link to data.xml, and its folder
    // between itself and a link to the data folder, while the exports run one after another, given the
    // chosen path as the pages give it: data.xml stays byte for byte, and nothing is added to the data
    // folder. Bounded in time, not in rounds, for a loaded machine.
    void exportsRacingASwappedLinkLeaveTheStores()
    {
        ScratchTree tree;
        tree.Write(QStringLiteral("Organization/data.xml"), kDevices);
        tree.MakeDir(QStringLiteral("op"));
        const QString data = tree.Path(QStringLiteral("Organization/data.xml"));
        const QString organization = tree.Path(QStringLiteral("Organization"));
        const QString name = tree.Path(QStringLiteral("op/export.xml"));
        const QString swapped = tree.Path(QStringLiteral("swapped"));
        const QString swappedAside = tree.Path(QStringLiteral("swapped-aside"));
        tree.MakeDir(QStringLiteral("swapped"));
        const QStringList storesBefore = QDir(organization).entryList(QDir::AllEntries | QDir::Hidden);

        std::atomic<bool> stop{false};
        std::atomic<long> swaps{0};
        std::thread swapper([&] {
            const QByteArray nameBytes = QFile::encodeName(name);
            const QByteArray dataBytes = QFile::encodeName(data);
            const QByteArray swappedBytes = QFile::encodeName(swapped);
            const QByteArray asideBytes = QFile::encodeName(swappedAside);
            const QByteArray organizationBytes = QFile::encodeName(organization);
            while (!stop) {
                ::unlink(nameBytes.constData());
                ::symlink(dataBytes.constData(), nameBytes.constData());
                // The folder: moved aside and a link to the data folder put in its place, then back.
                if (::rename(swappedBytes.constData(), asideBytes.constData()) == 0) {
                    ::symlink(organizationBytes.constData(), swappedBytes.constData());
                    std::this_thread::yield();
                    ::unlink(swappedBytes.constData());
                    ::rename(asideBytes.constData(), swappedBytes.constData());
                }
                ::unlink(nameBytes.constData());
                ++swaps;
                std::this_thread::yield();
            }
        });
        const auto exports = Exports();
        int written = 0;
        int rounds = 0;
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < 4000 && rounds < 20000) {
            const Export& write = exports.at(rounds % exports.size()).second;
            const QString chosen = rounds % 2 ? name : swapped + QStringLiteral("/data.xml");
            ++rounds;
            QString error;
            if (write(chosen, &error))
                ++written;
        }
        stop = true;
        swapper.join();
        qInfo("%d exports tried, %d written, %ld swaps", rounds, written, swaps.load());
        QVERIFY(written > 0);
        QCOMPARE(Bytes(data), kDevices);
        QVERIFY(!QFileInfo(data).isSymLink());
        QCOMPARE(QDir(organization).entryList(QDir::AllEntries | QDir::Hidden), storesBefore);
    }
};

QTEST_GUILESS_MAIN(TstExportWrites)
#include "tst_export_writes.moc"
