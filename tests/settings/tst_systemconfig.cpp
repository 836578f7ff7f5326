// The system configuration dialog offscreen: what it shows for the context's settings, its dependent
// rows, the alarm sounds' working copy, the section navigation, Apply, Save and Cancel with their
// notices, a save that cannot write, the restart offered after everything else when the language or
// the skin changed, and Backup and Restore through the file chooser (round trip, refusals, a failed
// write).
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSettings>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTimeEdit>
#include <QtTest>
#include <memory>

#include "BoxAnswerer.h"
#include "CHintDialog.h"
#include "CSystemConfig.h"
#include "ConfigDialogTree.h"
#include "ConfigRepair.h"
#include "FileChooser.h"
#include "ProgramDir.h"
#include "SystemConfigFixture.h"

namespace {

template <class T> T* Find(const QWidget* dialog, const char* name)
{
    return dialog->findChild<T*>(QLatin1String(name));
}

// The lines of the notices shown: those of the dialog (owner given) or the ones without parent.
QStringList Notices(const QWidget* owner = nullptr)
{
    QList<CHintDialog*> hints;
    if (owner) {
        hints = owner->findChildren<CHintDialog*>();
    } else {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (auto* h = qobject_cast<CHintDialog*>(w); h && !h->parent())
                hints << h;
        }
    }
    QStringList lines;
    for (CHintDialog* h : hints) {
        // Each line is a text button (with a folder or remind button beside it for other kinds).
        for (QPushButton* b : h->findChildren<QPushButton*>()) {
            if (!b->text().isEmpty() && b->objectName().isEmpty())
                lines << b->text();
        }
    }
    return lines;
}

void DeleteNotices()
{
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (qobject_cast<CHintDialog*>(w))
            delete w;
    }
}

} // namespace

class SystemConfigTest : public QObject {
    Q_OBJECT
private slots:
    void cleanup()
    {
        SetFileChooser({});
        DeleteNotices();
    }
    void opensOnTheContextSettings();
    void dependentRowsFollowTheirBoxes();
    void soundsAreEditedPerAlarmType();
    void navigationScrollsAndHighlights();
    void applySaveAndCancel();
    void failedSaveIsShownNotPraised();
    void restartIsOfferedLastForLanguageOrSkin_data();
    void restartIsOfferedLastForLanguageOrSkin();
    void backupChangeRestoreRoundTrip();
    void refusedRestoreChangesNothing_data();
    void refusedRestoreChangesNothing();
    void failedOrCancelledBackupIsReported();
    void languageWithoutFileFallsBackToEnglish();
    void backupAndRestoreChoosersSpeakTheLanguage();

private:
    std::unique_ptr<CSystemConfig> Make(FakeAutostart* autostart, std::function<void()> restart = {},
                                        std::function<void()> refresh = {})
    {
        SystemConfigHost host;
        host.autostart = autostart;
        host.restartApp = std::move(restart);
        host.refreshEventDialog = std::move(refresh);
        auto dialog = std::make_unique<CSystemConfig>(nullptr, host);
        dialog->resize(800, 600);
        return dialog;
    }
};

void SystemConfigTest::opensOnTheContextSettings()
{
    ConfigDialogTree tree(
        2, "[Basic]\nReplayTime=7\nInit=1\n[Device]\nAutoFill=false\nPort=37777\n"
           "[System]\nisCheck=false\nCheckDate=9\nCheckTime=6:45\n"
           "[Storage]\nPicture=1\nRecord=7\nMiniLimitSpace=12\n[Alarm]\nAlarm_Motion=/m.wav\n");
    FakeAutostart autostart;
    auto dialog = Make(&autostart);
    dialog->show();
    QCOMPARE(Find<QLabel>(dialog.get(), "labtitle")->text(), Translate("Main.System Config"));
    QCOMPARE(dialog->highlightedSection(), 0);
    QCOMPARE(dialog->scrollArea()->verticalScrollBar()->value(), 0);
    QCOMPARE(Find<QComboBox>(dialog.get(), "cmbInit")->currentIndex(), 1);
    QCOMPARE(Find<QComboBox>(dialog.get(), "cmbReplayTime")->currentText(), Translate("Main.5Minutes"));
    QVERIFY(!Find<QWidget>(dialog.get(), "Timewnd")->isVisible());
    QCOMPARE(Find<QComboBox>(dialog.get(), "cmbCheckTime")->currentText(), Translate("Main.Everyday"));
    QCOMPARE(Find<QTimeEdit>(dialog.get(), "timeeditCheckTime")->text(), QStringLiteral("6:45"));
    QCOMPARE(Find<QLineEdit>(dialog.get(), "linePort")->text(), QStringLiteral("37777"));
    QVERIFY(Find<QRadioButton>(dialog.get(), "rdbBMP")->isChecked());
    for (const char* record : {"rdbH264", "rdbAVi", "rdbMP4"})
        QVERIFY(!Find<QRadioButton>(dialog.get(), record)->isChecked());
    QCOMPARE(Find<QSpinBox>(dialog.get(), "spbMinLimitSpace")->value(), 12);
    QCOMPARE(Find<QComboBox>(dialog.get(), "cmbSkin")->currentData().toInt(), 2);
    QCOMPARE(Find<QComboBox>(dialog.get(), "cmbLanguage")->currentData().toString(),
             QStringLiteral("English"));
    QCOMPARE(Find<QLineEdit>(dialog.get(), "lineSoundPath")->text(),
             QStringLiteral("/m.wav")); // motion first
    QCOMPARE(Find<QLineEdit>(dialog.get(), "linePassWord")->echoMode(), QLineEdit::Password);
    // Nothing was saved by filling the controls.
    QVERIFY(autostart.calls.isEmpty());
}

void SystemConfigTest::dependentRowsFollowTheirBoxes()
{
    ConfigDialogTree tree(1, "[Device]\nAutoFill=false\n[System]\nisCheck=false\n");
    FakeAutostart autostart;
    auto dialog = Make(&autostart);
    const char* fillRows[] = {"labPort",      "linePort",    "labUserName",
                              "lineUserName", "labPassWord", "linePassWord"};
    const char* checkRows[] = {"labCheckTime", "cmbCheckTime", "timeeditCheckTime"};
    auto enabled = [&](const auto& names, bool on) {
        for (const char* n : names) {
            if (Find<QWidget>(dialog.get(), n)->isEnabled() != on)
                return false;
        }
        return true;
    };
    QVERIFY(enabled(fillRows, false));
    QVERIFY(enabled(checkRows, false));
    QVERIFY(Find<QPushButton>(dialog.get(), "btnCheckTime")->isEnabled());
    Find<QCheckBox>(dialog.get(), "ckbAutoFill")->click();
    QVERIFY(enabled(fillRows, true));
    Find<QCheckBox>(dialog.get(), "ckbAutoFill")->click();
    QVERIFY(enabled(fillRows, false));
    Find<QCheckBox>(dialog.get(), "ckbCheckTime")->click();
    QVERIFY(enabled(checkRows, true));
    QVERIFY(enabled(fillRows, false));
}

void SystemConfigTest::soundsAreEditedPerAlarmType()
{
    ConfigDialogTree tree(
        1, "[Alarm]\nAlarm_DiskError=/e.wav\nAlarm_SoundDetect=/six.wav\nAlarm_Sys=/ten.wav\n");
    tree.context->strAlarmSound[9] = QStringLiteral("/nine.wav");
    FakeAutostart autostart;
    auto dialog = Make(&autostart);
    auto* types = Find<QComboBox>(dialog.get(), "cmbAlarmType");
    auto* path = Find<QLineEdit>(dialog.get(), "lineSoundPath");
    const QList<int> codes = {1, 2, 3, 8, 0, 4, 5, 7};
    for (int i = 0; i < types->count(); ++i)
        QCOMPARE(types->itemData(i).toInt(), codes[i]);
    types->setCurrentIndex(types->findData(5));
    QCOMPARE(path->text(), QStringLiteral("/e.wav"));
    path->setText(QStringLiteral("/typed.wav"));
    types->setCurrentIndex(types->findData(1));
    QCOMPARE(path->text(), QString());
    types->setCurrentIndex(types->findData(5));
    QCOMPARE(path->text(), QStringLiteral("/typed.wav"));

    // Nothing reaches the running program before a save; then entry 5 changed and 6, 9, 10 did not.
    QCOMPARE(tree.context->strAlarmSound[5], QStringLiteral("/e.wav"));
    dialog->btnApple_click();
    QCOMPARE(tree.context->strAlarmSound[5], QStringLiteral("/typed.wav"));
    QCOMPARE(tree.context->strAlarmSound[6], QStringLiteral("/six.wav"));
    QCOMPARE(tree.context->strAlarmSound[9], QStringLiteral("/nine.wav"));
    QCOMPARE(tree.context->strAlarmSound[10], QStringLiteral("/ten.wav"));
    QCOMPARE(QSettings(tree.ConfigPath(), QSettings::IniFormat).value("Alarm/Alarm_DiskError").toString(),
             QStringLiteral("/typed.wav"));

    // A preview of a path that names no wav file plays nothing and asks nothing.
    path->setText(tree.tree.Path(QStringLiteral("missing.wav")));
    Find<QPushButton>(dialog.get(), "btnSound")->click();
    QVERIFY(!QApplication::activeModalWidget());
}

void SystemConfigTest::navigationScrollsAndHighlights()
{
    ConfigDialogTree tree;
    FakeAutostart autostart;
    auto dialog = Make(&autostart);
    dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
    QScrollBar* bar = dialog->scrollArea()->verticalScrollBar();
    QVERIFY(bar->maximum() > 0);

    auto* record = Find<QPushButton>(dialog.get(), "btnRecord");
    record->click();
    QCOMPARE(dialog->highlightedSection(), 4); // at once
    QCOMPARE(dialog->scrollAnimation()->duration(), CSystemConfig::kScrollMs);
    int target = 0;
    for (int i = 0; i < 4; ++i)
        target += dialog->sectionBox(i)->height();
    QCOMPARE(dialog->scrollAnimation()->endValue().toInt(), target);
    // On the way the clicked section stays the one lit (the button under the mouse is the only
    // highlighted one).
    dialog->scrollAnimation()->setCurrentTime(CSystemConfig::kScrollMs / 2);
    QCOMPARE(dialog->highlightedSection(), 4);
    dialog->scrollAnimation()->setCurrentTime(CSystemConfig::kScrollMs);
    QCOMPARE(bar->value(), std::min(target, bar->maximum()));
    QCOMPARE(dialog->highlightedSection(), 4);

    // The last section's top lies beyond the scroll range: the scroll stops at the range's end and
    // the clicked section stays lit, alone.
    Find<QPushButton>(dialog.get(), "btnBuckOrRe")->click();
    QCOMPARE(dialog->highlightedSection(), 6);
    dialog->scrollAnimation()->setCurrentTime(CSystemConfig::kScrollMs);
    QCOMPARE(bar->value(), bar->maximum());
    QCOMPARE(dialog->highlightedSection(), 6);
    for (int i = 0; i < CSystemConfig::kSections; ++i)
        QCOMPARE(
            dialog->sectionButton(i)->styleSheet().contains(QStringLiteral("itemcheck.png);color:#ffffff")),
            i == 6);
    QVERIFY(
        dialog->sectionButton(0)->styleSheet().contains(QStringLiteral("itemuncheck.png);color:#b1b1b1")));

    // A scroll by hand lights the section under the position.
    bar->setValue(0);
    QCOMPARE(dialog->highlightedSection(), 0);

    // Every caption fits its button (a long one on two lines).
    for (int i = 0; i < CSystemConfig::kSections; ++i) {
        QPushButton* b = dialog->sectionButton(i);
        for (const QString& line : b->text().split(QLatin1Char('\n')))
            QVERIFY2(b->fontMetrics().horizontalAdvance(line) <= b->width() - 8, qPrintable(b->text()));
    }
}

void SystemConfigTest::applySaveAndCancel()
{
    ConfigDialogTree tree(1, "[Login]\nUser=admin\n[P2P]\np2p=1\n");
    FakeAutostart autostart;
    int refreshes = 0;
    {
        auto dialog = Make(&autostart, {}, [&] { ++refreshes; });
        dialog->show();
        Find<QLineEdit>(dialog.get(), "linePort")->setText(QStringLiteral("9000"));
        Find<QCheckBox>(dialog.get(), "ckbRecordePlan")->setChecked(false);
        dialog->findChild<QPushButton*>(QStringLiteral("btnApple"))->click();
        dialog->findChild<QPushButton*>(QStringLiteral("btnApple"))->click();
        QVERIFY(dialog->isVisible());
        QCOMPARE(Notices(dialog.get()).count(Translate("Main.System config is saved successfully.")), 2);
        QCOMPARE(refreshes, 2);
        QCOMPARE(tree.context->strDevPort, QStringLiteral("9000")); // the next device dialog's default
        QCOMPARE(autostart.calls, (QList<bool>{false, false}));

        Find<QLineEdit>(dialog.get(), "linePort")->setText(QStringLiteral("9001"));
        dialog->findChild<QPushButton*>(QStringLiteral("btnSave"))->click();
        QVERIFY(!dialog->isVisible());
        QCOMPARE(Notices(), QStringList{Translate("Main.System config is saved successfully.")});
    }
    // The notice outlives the dialog.
    QCOMPARE(Notices().size(), 1);
    const QSettings saved(tree.ConfigPath(), QSettings::IniFormat);
    QCOMPARE(saved.value("Device/Port").toString(), QStringLiteral("9001"));
    QCOMPARE(saved.value("Basic/StartRecordPlan").toString(), QStringLiteral("false"));
    QCOMPARE(saved.value("Login/User").toString(), QStringLiteral("admin"));
    QCOMPARE(saved.value("P2P/p2p").toString(), QStringLiteral("1"));
    DeleteNotices();

    // Cancel after edits: the file and the running program keep the saved values.
    const QByteArray before = tree.ConfigBytes();
    auto dialog = Make(&autostart);
    dialog->show();
    Find<QLineEdit>(dialog.get(), "linePort")->setText(QStringLiteral("1"));
    Find<QPushButton>(dialog.get(), "btnCancel")->click();
    QVERIFY(!dialog->isVisible());
    QCOMPARE(tree.ConfigBytes(), before);
    QCOMPARE(tree.context->strDevPort, QStringLiteral("9001"));
    QVERIFY(Notices().isEmpty());
}

void SystemConfigTest::failedSaveIsShownNotPraised()
{
    ConfigDialogTree tree;
    FakeAutostart autostart;
    autostart.fail = true;
    auto dialog = Make(&autostart);
    dialog->show();
    BoxAnswerer boxes;
    dialog->findChild<QPushButton*>(QStringLiteral("btnSave"))->click();
    QTRY_COMPARE(boxes.texts.size(), 1);
    QVERIFY(boxes.texts[0].contains(Translate("Main.The configuration could not be saved.")));
    QVERIFY(boxes.texts[0].contains(QStringLiteral("autostart folder is read-only")));
    QVERIFY(dialog->isVisible()); // the edits stay for another try
    QVERIFY(Notices().isEmpty());
    QVERIFY(Notices(dialog.get()).isEmpty());

    // Config.ini itself cannot be written: said so, and the file is left as it was.
    autostart.fail = false;
    QVERIFY(QFile::remove(tree.ConfigPath()));
    QVERIFY(QDir().mkpath(tree.ConfigPath()));
    dialog->findChild<QPushButton*>(QStringLiteral("btnApple"))->click();
    QTRY_COMPARE(boxes.texts.size(), 2);
    QVERIFY(boxes.texts[1].contains(QStringLiteral("Config.ini")));
    QVERIFY(Notices(dialog.get()).isEmpty());
}

void SystemConfigTest::restartIsOfferedLastForLanguageOrSkin_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<int>("skin");
    QTest::addColumn<bool>("asked");
    QTest::newRow("unchanged") << "English" << 1 << false;
    QTest::newRow("language") << "Testish" << 1 << true;
    QTest::newRow("skin") << "English" << 2 << true;
}

void SystemConfigTest::restartIsOfferedLastForLanguageOrSkin()
{
    QFETCH(QString, language);
    QFETCH(int, skin);
    QFETCH(bool, asked);
    ConfigDialogTree tree;
    FakeAutostart autostart;
    QStringList steps;
    std::unique_ptr<CSystemConfig> dialog;
    dialog = Make(
        &autostart,
        [&] {
            const QSettings file(tree.ConfigPath(), QSettings::IniFormat);
            steps << QStringLiteral("restart:%1:%2:%3:%4")
                         .arg(file.value("System/Language").toString(), file.value("style/style").toString(),
                              tree.context->strLanguage)
                         .arg(autostart.calls.size());
        },
        [&] { steps << QStringLiteral("refresh"); });
    auto* languages = Find<QComboBox>(dialog.get(), "cmbLanguage");
    QVERIFY(languages->findData(language) >= 0);
    languages->setCurrentIndex(languages->findData(language));
    auto* skins = Find<QComboBox>(dialog.get(), "cmbSkin");
    skins->setCurrentIndex(skins->findData(skin));
    dialog->btnApple_click();
    QStringList expected{QStringLiteral("refresh")};
    if (asked)
        expected << QStringLiteral("restart:%1:%2:%1:1").arg(language).arg(skin);
    QCOMPARE(steps, expected);
}

void SystemConfigTest::backupChangeRestoreRoundTrip()
{
    ConfigDialogTree tree(1, "[Basic]\nInit=2\n[Alarm]\nAlarm_DiskError=/disk.wav\n[Device]\nPort=8000\n");
    tree.AddStorageFolders();
    FakeAutostart autostart;
    // The backup is saved under the offered name as it stands; its file carries the suffix that the
    // restore's chooser lists.
    const QString backup = tree.tree.Path(QStringLiteral("SystemConfig.ini"));
    FileChooserRequest asked;
    QString backupFilter;
    SetFileChooser([&](QWidget*, const FileChooserRequest& request) {
        asked = request;
        if (request.kind != FileChooserRequest::SaveFile)
            return backup;
        backupFilter = request.filter;
        return tree.tree.Path(QFileInfo(request.startPath).fileName());
    });

    auto dialog = Make(&autostart);
    dialog->show();
    dialog->btnSave_click(); // Config.ini as the dialog writes it
    const QByteArray savedBefore = tree.ConfigBytes();
    DeleteNotices();
    dialog = Make(&autostart);
    dialog->show();
    Find<QPushButton>(dialog.get(), "btnBackup")->click();
    QCOMPARE(asked.kind, FileChooserRequest::SaveFile);
    // The name proposed where the operator can write: never in the program's folders.
    const QFileInfo start(asked.startPath);
    QCOMPARE(start.fileName(), QStringLiteral("SystemConfig"));
    QVERIFY2(start.isAbsolute() && start.dir().exists() && ProgramFolderOf(start.absolutePath()).isEmpty(),
             qPrintable(asked.startPath));
    QCOMPARE(Notices(dialog.get()), QStringList{Translate("Main.System config is buckup successfully.")});
    QCOMPARE(QSettings(backup, QSettings::IniFormat).value("Zorvik/ConfigType").toString(),
             QStringLiteral("SystemConfig"));
    QCOMPARE(tree.ConfigBytes(), savedBefore); // a backup is no save

    // Changes, then the restore brings the backup's values back and saves them.
    Find<QComboBox>(dialog.get(), "cmbInit")->setCurrentIndex(0);
    auto* types = Find<QComboBox>(dialog.get(), "cmbAlarmType");
    types->setCurrentIndex(types->findData(5));
    Find<QLineEdit>(dialog.get(), "lineSoundPath")->setText(QStringLiteral("/other.wav"));
    Find<QLineEdit>(dialog.get(), "linePort")->setText(QStringLiteral("1234"));
    Find<QRadioButton>(dialog.get(), "rdbMP4")->setChecked(true);
    dialog->btnApple_click();
    QVERIFY(tree.ConfigBytes() != savedBefore);
    DeleteNotices();

    Find<QPushButton>(dialog.get(), "btnRestore")->click();
    QCOMPARE(asked.kind, FileChooserRequest::OpenFile);
    QCOMPARE(asked.caption, Translate("Main.Restore"));
    QCOMPARE(asked.filter, Translate("Main.Config File(*.ini)"));
    QCOMPARE(backupFilter, asked.filter);
    QVERIFY(!QFile::exists(tree.tree.Path(QStringLiteral("SystemConfig"))));
    QVERIFY(!dialog->isVisible());
    QCOMPARE(Notices(), QStringList{Translate("Main.System config is restore successfully.")});
    QCOMPARE(tree.ConfigBytes(), savedBefore);
    QCOMPARE(tree.context->nInitPage.load(), 2);
    QCOMPARE(tree.context->strAlarmSound[5], QStringLiteral("/disk.wav"));
    QCOMPARE(tree.context->strDevPort, QStringLiteral("8000"));
}

void SystemConfigTest::refusedRestoreChangesNothing_data()
{
    QTest::addColumn<QByteArray>("file");
    // The reason as its language key, translated once the tree's language is read.
    QTest::addColumn<QString>("why");
    QTest::newRow("marker in other letters")
        << QByteArray("[Zorvik]\nConfigType=systemConfig\n[Device]\nPort=1\n")
        << "Main.The file is not a system configuration backup.";
    QTest::newRow("Config.ini") << QByteArray("[style]\nstyle=2\n[Device]\nPort=1\n")
                                << "Main.The file is not a system configuration backup.";
    QTest::newRow("hostile path")
        << QByteArray("[Zorvik]\nConfigType=SystemConfig\n[Storage]\nPicturePath=/a\\n/b\n")
        << "Main.The file holds a value that is too long or has control characters.";
    QTest::newRow("cancelled") << QByteArray() << QString();
}

void SystemConfigTest::refusedRestoreChangesNothing()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, why);
    ConfigDialogTree tree(1, "[Device]\nPort=8000\n");
    const QString path = tree.tree.Path(QStringLiteral("candidate.ini"));
    if (!file.isEmpty())
        tree.tree.Write(QStringLiteral("candidate.ini"), file);
    SetFileChooser([&](QWidget*, const FileChooserRequest&) { return file.isEmpty() ? QString() : path; });
    FakeAutostart autostart;
    auto dialog = Make(&autostart);
    dialog->show();
    Find<QLineEdit>(dialog.get(), "linePort")->setText(QStringLiteral("8080")); // an unsaved edit stays
    const SystemConfigValues before = dialog->Values();
    const QByteArray config = tree.ConfigBytes();
    Find<QPushButton>(dialog.get(), "btnRestore")->click();
    QVERIFY(dialog->isVisible());
    QVERIFY(dialog->Values() == before);
    QCOMPARE(tree.ConfigBytes(), config);
    QVERIFY(autostart.calls.isEmpty());
    const QStringList lines = Notices(dialog.get());
    QCOMPARE(lines.value(0), Translate("Main.System config is restore failed."));
    // The reason, in the user's language, then the file or the value it is about.
    if (!why.isEmpty())
        QVERIFY2(lines.value(1).startsWith(Translate(why.toUtf8().constData()) + QLatin1Char(' ')),
                 qPrintable(lines.join('|')));
}

void SystemConfigTest::failedOrCancelledBackupIsReported()
{
    ConfigDialogTree tree(1, "[Alarm]\nAlarm_Motion=/m.wav\n");
    FakeAutostart autostart;
    auto dialog = Make(&autostart);
    auto* path = Find<QLineEdit>(dialog.get(), "lineSoundPath");
    path->setText(QStringLiteral("/new-motion.wav"));

    SetFileChooser([](QWidget*, const FileChooserRequest&) { return QString(); });
    Find<QPushButton>(dialog.get(), "btnBackup")->click();
    QCOMPARE(Notices(dialog.get()), QStringList{Translate("Main.System config is buckup failed.")});
    QCOMPARE(tree.context->strAlarmSound[1], QStringLiteral("/m.wav"));
    DeleteNotices();
    qDeleteAll(dialog->findChildren<CHintDialog*>());

    const QString folder = tree.tree.Path(QStringLiteral("taken.ini"));
    QVERIFY(QDir().mkpath(folder));
    SetFileChooser([&](QWidget*, const FileChooserRequest&) { return folder; });
    Find<QPushButton>(dialog.get(), "btnBackup")->click();
    const QStringList lines = Notices(dialog.get());
    QCOMPARE(lines.value(0), Translate("Main.System config is buckup failed."));
    QVERIFY2(lines.value(1).contains(QStringLiteral("taken.ini")), qPrintable(lines.join('|')));
    QCOMPARE(tree.context->strAlarmSound[1], QStringLiteral("/m.wav"));
    qDeleteAll(dialog->findChildren<CHintDialog*>());

    // A backup over Config.ini (or any file of the data folder) is refused with the reason; the file
    // keeps its bytes.
    const QByteArray stored = tree.ConfigBytes();
    SetFileChooser([&](QWidget*, const FileChooserRequest&) {
        return tree.tree.Path(QStringLiteral("Organization/Config.ini"));
    });
    Find<QPushButton>(dialog.get(), "btnBackup")->click();
    const QStringList refused = Notices(dialog.get());
    QCOMPARE(refused.value(0), Translate("Main.System config is buckup failed."));
    QCOMPARE(refused.value(1), Translate(kDataFolderTargetKey));
    QCOMPARE(tree.ConfigBytes(), stored);
    QCOMPARE(tree.context->strAlarmSound[1], QStringLiteral("/m.wav"));
    qDeleteAll(dialog->findChildren<CHintDialog*>());

    // So is one reached through a link outside that leads into the data folder, then "..": the system
    // follows the link before the "..".
    tree.tree.MakeDir(QStringLiteral("Organization/maps"));
    QTemporaryDir outside;
    QVERIFY(QFile::link(tree.tree.Path(QStringLiteral("Organization/maps")),
                        outside.filePath(QStringLiteral("lnk"))));
    SetFileChooser([&](QWidget*, const FileChooserRequest&) {
        return outside.filePath(QStringLiteral("lnk/../Config.ini"));
    });
    Find<QPushButton>(dialog.get(), "btnBackup")->click();
    QCOMPARE(Notices(dialog.get()).value(1), Translate(kDataFolderTargetKey));
    QCOMPARE(tree.ConfigBytes(), stored);
    qDeleteAll(dialog->findChildren<CHintDialog*>());

    // So is a file of the program's other folders (a backup merged into a language file or a library
    // would break the next start), and a target that is no ordinary file: each with its reason, and
    // the file keeps its bytes.
    const QByteArray language = "[String]\nMain.Save=Save\n";
    tree.tree.Write(QStringLiteral("Language/Klingon.ini"), language);
    tree.tree.Write(QStringLiteral("bin/libMP4.so"), "\x7f"
                                                     "ELF");
    const QString device = MakeDeviceFile(outside.filePath(QStringLiteral("null.ini")));
    const QList<QPair<QString, QString>> refusals{
        {tree.tree.Path(QStringLiteral("Language/Klingon.ini")),
         Translate(kProgramFolderTargetKey)
             .arg(QDir::toNativeSeparators(tree.tree.Path(QStringLiteral("Language"))))},
        {tree.tree.Path(QStringLiteral("bin/libMP4.so")),
         Translate(kProgramFolderTargetKey)
             .arg(QDir::toNativeSeparators(tree.tree.Path(QStringLiteral("bin"))))},
        {device, Translate(kNotAFileTargetKey).arg(QDir::toNativeSeparators(device))},
    };
    for (const auto& [chosen, reason] : refusals) {
        SetFileChooser([answer = chosen](QWidget*, const FileChooserRequest&) { return answer; });
        Find<QPushButton>(dialog.get(), "btnBackup")->click();
        QCOMPARE(Notices(dialog.get()),
                 (QStringList{Translate("Main.System config is buckup failed."), reason}));
        qDeleteAll(dialog->findChildren<CHintDialog*>());
    }
    QFile languageFile(tree.tree.Path(QStringLiteral("Language/Klingon.ini")));
    QVERIFY(languageFile.open(QIODevice::ReadOnly));
    QCOMPARE(languageFile.readAll(), language);
    QCOMPARE(tree.context->strAlarmSound[1], QStringLiteral("/m.wav"));

    // A written backup hands the sounds to the running program at once; Config.ini stays.
    const QByteArray config = tree.ConfigBytes();
    SetFileChooser(
        [&](QWidget*, const FileChooserRequest&) { return tree.tree.Path(QStringLiteral("b.ini")); });
    Find<QPushButton>(dialog.get(), "btnBackup")->click();
    QCOMPARE(tree.context->strAlarmSound[1], QStringLiteral("/new-motion.wav"));
    QCOMPARE(tree.ConfigBytes(), config);
}

// A Config.ini language that has no language file: the texts are English, the dialog shows English
// (not the first language of the folder), an Apply writes English, and the operator is told once,
// that alone: the start-up check of Config.ini finds no damage, keeps no damaged copy and leaves the
// file as it is.
void SystemConfigTest::languageWithoutFileFallsBackToEnglish()
{
    ConfigDialogTree tree;
    const QByteArray config = "[style]\nstyle=1\n[System]\nLanguage=Klingon\n";
    tree.tree.Write(QStringLiteral("Organization/Config.ini"), config);
    CAppContext::Destroy();
    CInitLanguage::Release();
    const ConfigRepair repair = StartLanguageAndSettings(tree.tree.Bin());
    tree.context = CAppContext::GetInstance();
    tree.context->nUserRight = 0xFFFF; // the administrator, who saves the settings below
    QVERIFY(!repair.check.Damaged());
    QVERIFY(ConfigRepairText(repair).isEmpty());
    QCOMPARE(tree.ConfigBytes(), config);
    QVERIFY(QDir(tree.tree.Path(QStringLiteral("Organization")))
                .entryList({QStringLiteral("Config.ini.damaged*")}, QDir::Files)
                .isEmpty());
    CInitLanguage* language = CInitLanguage::GetInstance();
    QCOMPARE(QFileInfo(language->GetLanguageFile()).fileName(), QStringLiteral("English.ini"));
    QCOMPARE(language->MissingLanguage(), QStringLiteral("Klingon"));
    QCOMPARE(Translate("Main.Save"), QStringLiteral("Save"));
    QCOMPARE(language->MissingLanguageText(),
             QStringLiteral("The language Klingon has no language file: English is used."));
    QVERIFY(language->ClaimMissingLanguageNotice());
    QVERIFY(!language->ClaimMissingLanguageNotice());
    FakeAutostart autostart;
    int restarts = 0;
    auto dialog = Make(&autostart, [&] { ++restarts; });
    dialog->show();
    QCOMPARE(Find<QComboBox>(dialog.get(), "cmbLanguage")->currentData().toString(),
             QStringLiteral("English"));
    dialog->findChild<QPushButton*>(QStringLiteral("btnApple"))->click();
    const QSettings saved(tree.ConfigPath(), QSettings::IniFormat);
    QCOMPARE(saved.value("System/Language").toString(), QStringLiteral("English"));
    QCOMPARE(restarts, 0); // English is what the program shows already
}

// The backup and restore choosers in Chinese: their titles and filters in the language, as the
// dialog's own texts are.
void SystemConfigTest::backupAndRestoreChoosersSpeakTheLanguage()
{
    ConfigDialogTree tree(1);
    {
        QSettings config(tree.ConfigPath(), QSettings::IniFormat);
        config.setValue(QStringLiteral("System/Language"), QStringLiteral("Chinese"));
    }
    tree.Start();
    FakeAutostart autostart;
    QList<FileChooserRequest> asked;
    SetFileChooser([&](QWidget*, const FileChooserRequest& request) {
        asked << request;
        return QString(); // cancelled
    });
    auto dialog = Make(&autostart);
    dialog->show();
    Find<QPushButton>(dialog.get(), "btnBackup")->click();
    Find<QPushButton>(dialog.get(), "btnRestore")->click();
    QCOMPARE(asked.size(), 2);
    QCOMPARE(asked[0].caption, QStringLiteral("备份"));
    QCOMPARE(asked[0].filter, QStringLiteral("配置文件(*.ini)"));
    QCOMPARE(asked[1].caption, QStringLiteral("恢复"));
    QCOMPARE(asked[1].filter, QStringLiteral("配置文件(*.ini)"));
}

QTEST_MAIN(SystemConfigTest)
#include "tst_systemconfig.moc"
