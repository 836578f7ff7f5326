// What the operator reads when a file cannot be written, on a real X server in both skins, in English:
// the device list page's message box for data.xml on a full disk, the exit box naming the files still
// unwritten, and the notices of a snapshot the disk did not take and of a configuration backup refused
// for a missing setting. Each is grabbed (saved beside the binary as unwritten_<what>_<skin>.png for a
// look by eye) and its text must fit: every wrapped line inside the box's label, every notice line's
// text inside its line.
#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QtTest>
#include <cerrno>
#include <cstring>

#include "BoxAnswerer.h"
#include "CDataManager.h"
#include "CDevicesWidget.h"
#include "CHintDialog.h"
#include "CInitLanguage.h"
#include "ConfigBackupRules.h"
#include "DeviceEdits.h"
#include "FieldText.h"
#include "LogicTestData.h"
#include "ProgramStart.h"
#include "ResultTexts.h"
#include "SafeFile.h"
#include "ScratchData.h"
#include "SkinFixture.h"
#include "SkinShots.h"
#include "UnwrittenFiles.h"

namespace {

// The box's text holds in its label: the lines the label wraps it into take no more than its height.
QString BoxFault(CInformation* box)
{
    const auto* text = box->findChild<QLabel*>(QStringLiteral("labtext"));
    if (!text)
        return QStringLiteral("no text label");
    const int needed = text->heightForWidth(text->width());
    if (needed > text->height())
        return QStringLiteral("the text needs %1 px, the label has %2").arg(needed).arg(text->height());
    return QString();
}

// Each line of the notice shows its whole text.
QString NoticeFault(CHintDialog* notice)
{
    for (const QPushButton* line : notice->findChildren<QPushButton*>()) {
        if (line->toolTip().isEmpty())
            continue;
        if (line->sizeHint().width() > line->width())
            return QStringLiteral("\"%1\" needs %2 px, its line has %3")
                .arg(line->text())
                .arg(line->sizeHint().width())
                .arg(line->width());
    }
    return QString();
}

QString Shot(const QString& what, const SkinRow& skin, QWidget* window)
{
    const QImage shot = GrabScreen(window);
    const QString file = ShotPath(QStringLiteral("unwritten_%1_%2").arg(what, QLatin1String(skin.name)));
    shot.save(file);
    return file;
}

} // namespace

class TstUnwrittenSkins : public QObject {
    Q_OBJECT
private slots:
    void cleanup()
    {
        SetWriteFaultForTests({});
        UnwrittenFiles::Instance()->Clear();
        qApp->setStyleSheet(QString());
    }

    void deviceListBox_data() { AddSkinRows(); }
    void deviceListBox()
    {
        QFETCH(int, skinIndex);
        const SkinRow& skin = kSkins[skinIndex];
        SkinFixture fixture(skin.style, true);
        QVERIFY(DressApplication());
        CDataManager* mgr = LoadScratchData(fixture.Tree(), kRootOnlyDataXml);
        QVERIFY(mgr);
        fixture.Context()->nUserRight = 0xFFFF; // the Devices page's user may change the device list
        mgr->GetDeviceStore().StartSaver();
        CDevicesWidget page;
        page.resize(1000, 600);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        const QString dataXml = QFileInfo(mgr->GetDeviceStore().Path()).absoluteFilePath();
        SetWriteFaultForTests([dataXml](const QString& path) { return path == dataXml ? ENOSPC : 0; });

        QString fault;
        QString file;
        BoxAnswerer boxes({true}, [&](CInformation* box) {
            QVERIFY(QTest::qWaitForWindowExposed(box));
            box->repaint();
            file = Shot(QStringLiteral("devicelist"), skin, box);
            fault = BoxFault(box);
        });
        DeviceEdits edits;
        DEVICE_INFO device;
        CopyUtf8Field(device.szDevIP, "10.0.0.9");
        device.dwPort = 80;
        QCOMPARE(edits.AddDevice(device), 0);
        QVERIFY(QTest::qWaitFor([&] { return boxes.texts.size() == 1; }, 30000));
        QVERIFY2(boxes.texts.first().contains(QString::fromLocal8Bit(std::strerror(ENOSPC))),
                 qPrintable(boxes.texts.first()));
        QVERIFY2(fault.isEmpty(), qPrintable(fault + " in " + file));
        SetWriteFaultForTests({});
        mgr->GetDeviceStore().Stop();
        CDataManager::DestroyInstance();
    }

    void exitBox_data() { AddSkinRows(); }
    void exitBox()
    {
        QFETCH(int, skinIndex);
        const SkinRow& skin = kSkins[skinIndex];
        SkinFixture fixture(skin.style, true);
        QVERIFY(DressApplication());
        const QString folder = fixture.Tree().Path(QStringLiteral("Organization"));
        SetWriteFaultForTests([](const QString&) { return ENOSPC; });
        // More files than the box names: it names a few, and its text still fits.
        for (const char* name :
             {"data.xml", "alarmlink.xml", "LastPage.xml", "backupPeriod.xml", "MonitorScheme.xml"})
            QVERIFY(!SafeWriteFile(folder + QLatin1Char('/') + QLatin1String(name), "<x/>", nullptr,
                                   WriteFailure::Keep));
        {
            // The answerer goes with the block, so that it answers no later box.
            QString fault;
            QString file;
            // OK tries again: first on the disk still full, then after the operator freed space.
            int shown = 0;
            BoxAnswerer boxes({true, true}, [&](CInformation* box) {
                QVERIFY(QTest::qWaitForWindowExposed(box));
                box->repaint();
                if (++shown == 1) {
                    file = Shot(QStringLiteral("exit"), skin, box);
                    fault = BoxFault(box);
                } else {
                    SetWriteFaultForTests({});
                }
            });
            QVERIFY(TellUnwrittenFiles());
            QCOMPARE(boxes.texts.size(), 2);
            QVERIFY2(boxes.texts.first().contains(
                         QStringLiteral("alarmlink.xml, backupPeriod.xml, data.xml \u2026 (") +
                         QString::fromLocal8Bit(std::strerror(ENOSPC)) + ')'),
                     qPrintable(boxes.texts.first()));
            QVERIFY(boxes.cancelShown.first());
            QVERIFY2(fault.isEmpty(), qPrintable(fault + " in " + file));
            QVERIFY(UnwrittenFiles::Instance()->Entries().isEmpty());
            QFile written(folder + QStringLiteral("/data.xml"));
            QVERIFY(written.open(QIODevice::ReadOnly));
            QCOMPARE(written.readAll(), QByteArray("<x/>"));
        }

        // Cancel ends without them.
        SetWriteFaultForTests([](const QString&) { return ENOSPC; });
        QVERIFY(
            !SafeWriteFile(folder + QStringLiteral("/alarmlink.xml"), "<y/>", nullptr, WriteFailure::Keep));
        BoxAnswerer cancel({false});
        QVERIFY(!TellUnwrittenFiles());
        QCOMPARE(cancel.texts.size(), 1);
    }

    // The notices: a snapshot the disk did not take, and a backup refused for a missing setting (as the
    // configuration dialog shows them: its failure line and the reason).
    void notices_data()
    {
        QTest::addColumn<int>("skinIndex");
        QTest::addColumn<QString>("what");
        for (int s = 0; s < int(std::size(kSkins)); ++s) {
            QTest::addRow("snapshot_%s", kSkins[s].name) << s << "snapshot";
            QTest::addRow("restore_%s", kSkins[s].name) << s << "restore";
        }
    }
    void notices()
    {
        QFETCH(int, skinIndex);
        QFETCH(QString, what);
        const SkinRow& skin = kSkins[skinIndex];
        SkinFixture fixture(skin.style, true);
        QVERIFY(DressApplication());
        auto* notice = new CHintDialog;
        notice->stayTimer()->stop();
        notice->closeTimer()->stop();
        if (what == "snapshot") {
            notice->addHint(SnapshotNotWrittenText(ENOSPC), 0);
        } else {
            QTemporaryDir dir;
            const QString path = dir.filePath(QStringLiteral("cut.ini"));
            SystemConfigValues values;
            values.picturePath = values.handleRecordPath = values.remoteRecordPath = values.backupRecordPath =
                QStringLiteral("/data");
            QVERIFY(ConfigBackup::WriteBackup(path, values));
            QSettings(path, QSettings::IniFormat).remove(QStringLiteral("Storage/PicturePath"));
            const ConfigBackup::RestoreResult r = ConfigBackup::ReadBackup(path, values, {});
            QVERIFY(!r.ok);
            notice->addHint(Translate("Main.System config is restore failed."), 0);
            notice->addHint(Translate(r.reasonKey) + QLatin1Char(' ') + r.detail, 0);
        }
        notice->myShow();
        QVERIFY(QTest::qWaitForWindowExposed(notice));
        // The notice slides in for CHintDialog::kSlideMs: the shot waits until it rests.
        QRect before;
        QVERIFY(QTest::qWaitFor(
            [&] {
                QTest::qWait(100);
                const QRect now = notice->geometry();
                const bool rests = now == before;
                before = now;
                return rests;
            },
            CHintDialog::kSlideMs * 10));
        notice->repaint();
        const QString file = Shot(what, skin, notice);
        const QString fault = NoticeFault(notice);
        delete notice;
        QVERIFY2(fault.isEmpty(), qPrintable(fault + " in " + file));
    }
};

QTEST_MAIN(TstUnwrittenSkins)
#include "tst_unwritten_skins.moc"
