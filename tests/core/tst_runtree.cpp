// The runnable tree the build makes: a data folder, English.ini generated from the keys in the code
// (and usable by the language module), both skins with their style sheet, painter colours and every
// picture the program loads by name, binaries that find their libraries from their own folder, and
// settings whose folders and sounds go with the tree wherever it is copied.
#include "TestPaths.h"
#include <QtTest>

#include "CAppContext.h"
#include "CIniReader.h"
#include "CInitLanguage.h"
#include "ProgramDir.h"

#include <optional>

namespace {
const QString kDist = (TestPaths::BinDir() + QStringLiteral("/.."));

const char* const kPictures[] = {
    "TreeIcon/Group.png",
    "TreeIcon/DVROnline.png",
    "TreeIcon/DVROffline.png",
    "TreeIcon/CameraMonitor.png",
    "TreeIcon/CameraOnline.png",
    "TreeIcon/CameraPlayback.png",
    "TreeIcon/IPCOnline.png",
    "TreeIcon/IPCOffline.png",
    "TreeIcon/IPCMonitor.png",
    "TreeIcon/IPCPlayback.png",
    "TreeIcon/AlarmOut.png",
    "TreeIcon/AlarmIn.png",
    "TabImages/addtab.png",
    "TabImages/addtab_pass.png",
    "TabImages/tab_list.png",
    "TabImages/tab_list_pass.png",
    "TabImages/title.png",
    "TabImages/blank.png",
    "TabImages/close.png",
    "TabImages/close_pass.png",
    "TabImages/min.png",
    "TabImages/min_pass.png",
    "TabImages/max.png",
    "TabImages/max_pass.png",
    "TabImages/reinstate.png",
    "TabImages/reinstate_pass.png",
    "TabImages/user.png",
    "TabImages/user_pass.png",
    "TabImages/setting.png",
    "TabImages/setting_pass.png",
    "TabImages/cpu.png",
    "TabImages/cpu_red.png",
    "TabImages/alarm_voice_on.png",
    "TabImages/alarm_voice_off.png",
    "TabImages/alarm_warning.png",
    "Common/Warning_tip.png",
    "Common/PageFirst.png",
    "Common/PagePrevious.png",
    "Common/PageNext.png",
    "Common/PageLast.png",
    "Common/ItemTick.png",
    "Common/ItemPartial.png",
    "Dialog/close.png",
    "Dialog/file.png",
    "TabImages/TextTip.png",
    "LiveView/1234567.png",
    "LiveView/12345678.png",
    "LiveView/123456789.png",
    "Playback/al.png",
    "Playback/ar.png",
};
} // namespace

class TstRunTree : public QObject {
    Q_OBJECT
private slots:
    void dataFolderHasNoConfigYet()
    {
        QVERIFY(QFileInfo(kDist + "/Organization").isDir());
        QVERIFY(QFileInfo::exists(kDist + "/bin/Zorvik"));
    }

    void englishFileFromTheKeys()
    {
        const CIniReader english(kDist + "/Language/English.ini");
        QCOMPARE(english.Value("Info/Language"), QString("English"));
        QCOMPARE(english.Value("String/toolFuction.Unknown error!"), QString("Unknown error!"));
        QCOMPARE(english.Value("String/toolFuction.Capture error:Disk full!"),
                 QString("Capture error:Disk full!"));
        // A misspelt key keeps its spelling; its English text is spelt right.
        QCOMPARE(english.Value("String/MyCtrl.Informasion"), QString("Information"));
        QCOMPARE(english.Value("String/DeviceGroud"), QString("Device Group"));

        QTemporaryDir dir;
        QFile config(dir.filePath("Config.ini"));
        QVERIFY(config.open(QIODevice::WriteOnly));
        config.write("[System]\nLanguage=English\n");
        config.close();
        CInitLanguage* lang = CInitLanguage::GetInstance();
        lang->Init(TestPaths::BinDir());
        QVERIFY(lang->SelectLanguage(config.fileName()));
        QCOMPARE(lang->Translate("toolFuction.Network time out"), QString("Network time out"));
        CInitLanguage::Release();
    }

    void skins_data()
    {
        QTest::addColumn<QString>("skin");
        QTest::newRow("dark") << "ResourcesBlank";
        QTest::newRow("light") << "ResourcesWhite";
    }
    void skins()
    {
        QFETCH(QString, skin);
        const QString root = kDist + "/" + skin;
        QFile qss(root + "/Qss/mystylesheet.qss");
        QVERIFY(qss.open(QIODevice::ReadOnly));
        QVERIFY(qss.readAll().contains(".*?"));
        QSettings colours(root + "/Qss/QPainterColor.ini", QSettings::IniFormat);
        QVERIFY(colours.value("TabHight").toInt() > 0);
        for (const char* picture : kPictures) {
            const QImage image(root + "/" + QLatin1String(picture));
            QVERIFY2(!image.isNull(), picture);
        }
    }

    // Every ELF file of the tree: its run path names folders relative to itself only ($ORIGIN...), so
    // the tree works wherever it is copied and carries no path of the build machine; it is a RUNPATH,
    // not an RPATH (which would outrank LD_LIBRARY_PATH); and with it every library it needs is found.
    void binariesFindTheirLibrariesByOrigin()
    {
        const QDir dist(QDir::cleanPath(kDist));
        QStringList seen;
        QDirIterator it(dist.path(), QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            QFile file(path);
            if (!file.open(QIODevice::ReadOnly) || file.read(4) != QByteArray("\177ELF"))
                continue;
            const QString name = dist.relativeFilePath(path);
            seen << name;

            const std::optional<QString> readelf = run("readelf", {"-d", "-W", path});
            QVERIFY2(readelf, "readelf failed");
            const QString& dynamic = *readelf;
            QVERIFY2(!dynamic.contains("(RPATH)"), qPrintable(name + " has an RPATH:\n" + dynamic));
            static const QRegularExpression runpath(R"(\(RUNPATH\)\s+Library runpath: \[([^\]]*)\])");
            const QRegularExpressionMatch m = runpath.match(dynamic);
            for (const QString& entry : m.captured(1).split(':', Qt::SkipEmptyParts))
                QVERIFY2(entry == "$ORIGIN" || entry.startsWith("$ORIGIN/"),
                         qPrintable(name + " has the run path entry " + entry));

            const std::optional<QString> libraries = run("ldd", {path});
            QVERIFY2(libraries, qPrintable("ldd failed on " + name));
            QVERIFY2(!libraries->contains("not found"), qPrintable(name + ":\n" + *libraries));
        }
        for (const char* shipped : {"bin/Zorvik", "bin/devsim", "bin/libMP4.so", "bin/SDK/libQuenSDK.so"})
            QVERIFY2(seen.contains(shipped), shipped);
    }

    // The demo data folder's settings name the tree's own folders and alarm sounds relative to bin/:
    // a copy of the runnable tree records into its own folders and plays its own sounds.
    void aCopiedTreeUsesItsOwnFoldersAndSounds()
    {
        QTemporaryDir scratch;
        const QString root = scratch.path() + "/copied tree";
        QVERIFY(run("cp", {"-a", QDir::cleanPath(kDist), root}));
        OverrideProgramDir(root + "/bin");
        CAppContext::Destroy();
        const CAppContext* ctx = CAppContext::GetInstance();
        const StorageFolders folders = ctx->GetStorageFolders();
        for (const QString& folder :
             {folders.picture, folders.handleRecord, folders.remoteRecord, folders.backupRecord})
            QVERIFY2(folder.startsWith(root + "/Organization/"), qPrintable(folder));
        int sounds = 0;
        for (const QString& sound : ctx->strAlarmSound) {
            if (sound.isEmpty())
                continue;
            ++sounds;
            QVERIFY2(sound.startsWith(root + "/sound/"), qPrintable(sound));
            QFile file(sound);
            QVERIFY2(file.open(QIODevice::ReadOnly) && file.read(4) == "RIFF", qPrintable(sound));
        }
        QCOMPARE(sounds, 8); // the eight alarm kinds the first run gives a sound
        CAppContext::Destroy();
        OverrideProgramDir(QString());
    }

private:
    // The standard output of a tool run without LD_LIBRARY_PATH; nothing when it fails.
    static std::optional<QString> run(const QString& program, const QStringList& args)
    {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove("LD_LIBRARY_PATH");
        p.setProcessEnvironment(env);
        p.start(program, args);
        if (!p.waitForFinished(30000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
            return std::nullopt;
        return QString::fromLocal8Bit(p.readAllStandardOutput());
    }
};

QTEST_MAIN(TstRunTree)
#include "tst_runtree.moc"
