// The language and the skin changed in the system configuration dialog, on a real X server: the main
// window's settings button opens the dialog modally; the user picks the second language and the other
// skin, saves and accepts the restart question; the window hides and the program file is started again
// (here the program file is this test: started with ZORVIK_TEST_RESTARTED naming the installation, it
// runs the program's start-up steps on it, shows the main window and leaves screenshots). The
// restarted program shows the other skin and the other language, both checked by pixels. Backup and
// restore go through the dialog's real file choosers.
#include <QComboBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QSettings>
#include <QTimer>
#include <QtTest>
#include <cstdlib>
#include <memory>

#include "AdminSession.h"
#include "BoxAnswerer.h"
#include "CHintDialog.h"
#include "CNewtab.h"
#include "CPictureToolButton.h"
#include "CSystemConfig.h"
#include "CTitleBar.h"
#include "ConfigDialogTree.h"
#include "FatherTabWidget.h"
#include "HeldLoadMonitor.h"
#include "LogicTestData.h"
#include "ModalDriver.h"
#include "ProgramDir.h"
#include "ProgramStart.h"
#include "SkinShots.h"
#include "SystemConfigFixture.h"
#include "TestWaits.h"
#include "TitleBarLayout.h"

namespace {

// Set while the test restarts the program: the installation the restarted program runs on, and the
// English caption of the launcher's live-view tile.
constexpr char kRestartedVariable[] = "ZORVIK_TEST_RESTARTED";
constexpr char kEnglishCaptionVariable[] = "ZORVIK_TEST_ENGLISH_CAPTION";

// The second language of this test: the built Simplified Chinese file when the build has one, else the
// test's own.
QString SecondLanguage(const CSystemConfig& dialog)
{
    auto* languages = dialog.findChild<QComboBox*>(QStringLiteral("cmbLanguage"));
    for (const char* name : {"Chinese", "Testish"}) {
        if (languages->findData(QLatin1String(name)) >= 0)
            return QLatin1String(name);
    }
    return QString();
}

} // namespace

class SystemConfigRestartTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QGuiApplication::setQuitOnLastWindowClosed(false); }
    void languageAndSkinAfterTheRestart();
    void backupAndRestoreThroughTheFileChoosers();

private:
    // The program's start-up on the tree: the session, the skin's sheet, the main window shown.
    std::unique_ptr<FatherTabWidget> StartProgram(ConfigDialogTree& tree)
    {
        StartAdminSession(tree.tree.Bin(), tree.ConfigPath());
        tree.context = CAppContext::GetInstance();
        tree.context->LoadImages();
        qApp->setStyleSheet(ProgramStyleSheet(tree.context));
        auto window = std::make_unique<FatherTabWidget>();
        HoldLoadMonitor(*window);
        ShowMainWindow(*window, QStringLiteral("Zorvik"));
        return window;
    }
};

void SystemConfigRestartTest::languageAndSkinAfterTheRestart()
{
    ConfigDialogTree tree(1);
    tree.tree.Write(QStringLiteral("Organization/data.xml"), kRootOnlyDataXml);
    std::unique_ptr<FatherTabWidget> window = StartProgram(tree);
    QVERIFY(QTest::qWaitForWindowExposed(window.get(), kScreenWaitMs));

    // Before the change: the dark skin, the launcher's live-view tile captioned in English.
    auto* tile = window->findChild<CPictureToolButton*>(QStringLiteral("LiveView"));
    QVERIFY(tile && tile->isVisible());
    const QString englishCaption = tile->caption();
    QImage before;
    QTRY_VERIFY_WITH_TIMEOUT(
        (before = GrabScreen(window.get()), Distance(before.pixel(200, 2), kSkins[0].background) < 12),
        kScreenWaitMs);
    QVERIFY(before.save(ShotPath(QStringLiteral("systemconfig_restart_before"))));

    // The program file started again finds the installation through the environment.
    qputenv(kRestartedVariable, QFile::encodeName(tree.tree.Root()));
    qputenv(kEnglishCaptionVariable, englishCaption.toUtf8());
    auto unset = qScopeGuard([] {
        qunsetenv(kRestartedVariable);
        qunsetenv(kEnglishCaptionVariable);
    });

    // The title bar's settings button runs the dialog modally at 800 x 600; the user picks the second
    // language and the light skin, saves and accepts the restart question.
    QPointer<CSystemConfig> opened;
    QSize openedSize;
    bool modal = false;
    QString language;
    BoxAnswerer boxes({true});
    WhenWindow([] { return qobject_cast<CSystemConfig*>(QApplication::activeModalWidget()); },
               [&](QWidget* w) {
                   auto* dialog = qobject_cast<CSystemConfig*>(w);
                   opened = dialog;
                   openedSize = w->size();
                   modal = w->isModal();
                   language = SecondLanguage(*dialog);
                   if (language.isEmpty()) {
                       w->findChild<QPushButton*>(QStringLiteral("btnCancel"))->click();
                       return;
                   }
                   auto* languages = w->findChild<QComboBox*>(QStringLiteral("cmbLanguage"));
                   languages->setCurrentIndex(languages->findData(language));
                   auto* skins = w->findChild<QComboBox*>(QStringLiteral("cmbSkin"));
                   skins->setCurrentIndex(skins->findData(2));
                   QTest::mouseClick(w->findChild<QPushButton*>(QStringLiteral("btnSave")), Qt::LeftButton);
               },
               kScreenWaitMs);
    CTitleBar* bar = window->TitleBar();
    const QPoint setting = bar->Layout().ButtonRect(kBtnSetting).center();
    QTest::mousePress(bar, Qt::LeftButton, Qt::NoModifier, setting);
    QTest::mouseRelease(bar, Qt::LeftButton, Qt::NoModifier, setting);
    QVERIFY(modal);
    QCOMPARE(openedSize, QSize(800, 600));
    QVERIFY(!opened); // destroyed when it closed
    QVERIFY2(!language.isEmpty(), "no second language is offered");
    QCOMPARE(boxes.texts, QStringList{Translate("Main.Are you restarting?")});
    QCOMPARE(boxes.cancelShown, QList<bool>{true});
    QVERIFY(!window->isVisible());
    const QSettings saved(tree.ConfigPath(), QSettings::IniFormat);
    QCOMPARE(saved.value("System/Language").toString(), language);
    QCOMPARE(saved.value("style/style").toString(), QStringLiteral("2"));

    // The restarted program leaves its report when its main window is up.
    const QString report = tree.tree.Path(QStringLiteral("restarted/report.ini"));
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(report), kProgramWaitMs);
    const QSettings seen(report, QSettings::IniFormat);
    QCOMPARE(seen.value("skin").toInt(), 2);
    QCOMPARE(seen.value("language").toString(), language);
    const QString caption = seen.value("caption").toString();
    QCOMPARE(caption, seen.value("translation").toString());
    QVERIFY2(caption != englishCaption, qPrintable(caption));

    const QImage after(tree.tree.Path(QStringLiteral("restarted/window.png")));
    QVERIFY(!after.isNull());
    QVERIFY(after.save(ShotPath(QStringLiteral("systemconfig_restart_after"))));
    QVERIFY2(Distance(after.pixel(200, 2), kSkins[1].background) < 12,
             "the title area is not in the light skin");
    const QRect tileRect = seen.value("tile").toRect();
    QVERIFY(!tileRect.isEmpty());
    const QRgb launcher = MeanColour(after, tileRect).rgb();
    QVERIFY2(Distance(launcher, kSkins[1].background) < Distance(launcher, kSkins[0].background),
             "the launcher is not in the light skin");
    // The caption's pixels are those of the new language: the same tile with the English caption
    // looks different, and the translated one has text in its caption band.
    const QImage translated(tree.tree.Path(QStringLiteral("restarted/tile.png")));
    const QImage english(tree.tree.Path(QStringLiteral("restarted/tile_english.png")));
    QVERIFY(!translated.isNull() && !english.isNull());
    QVERIFY(translated.save(ShotPath(QStringLiteral("systemconfig_restart_tile"))));
    QVERIFY2(translated != english, "the caption looks as in English");
    const QRect band(0, translated.height() - CPictureToolButton::kCaptionBandPx, translated.width(),
                     CPictureToolButton::kCaptionBandPx);
    QVERIFY2(PixelsUnlike(translated, band, kSkins[1].background, 90) > 20, "the caption band holds no text");
    window.reset();
}

void SystemConfigRestartTest::backupAndRestoreThroughTheFileChoosers()
{
    ConfigDialogTree tree(2, "[Device]\nPort=8000\n[Basic]\nInit=2\n");
    tree.AddStorageFolders();
    QVERIFY(DressApplication());
    FakeAutostart autostart;
    SystemConfigHost host;
    host.autostart = &autostart;
    const QString backup = tree.tree.Path(QStringLiteral("backups/SystemConfig.ini"));
    QDir().mkpath(QFileInfo(backup).absolutePath());

    // Chooses a file in the real (Qt's own) file dialog as the user does: types the name, accepts.
    auto choose = [](const QString& path, bool* seen) {
        WhenWindow([] { return qobject_cast<QFileDialog*>(QApplication::activeModalWidget()); },
                   [path, seen](QWidget* w) {
                       auto* dialog = qobject_cast<QFileDialog*>(w);
                       *seen = true;
                       dialog->setDirectory(QFileInfo(path).absolutePath());
                       auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
                       name->setText(QFileInfo(path).fileName());
                       QTest::keyClick(name, Qt::Key_Return);
                   },
                   kScreenWaitMs);
    };

    CSystemConfig dialog(nullptr, host);
    dialog.resize(800, 600);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog, kScreenWaitMs));
    bool seen = false;
    choose(backup, &seen);
    QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("btnBackup")), Qt::LeftButton);
    QVERIFY(seen);
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(backup), kScreenWaitMs);
    QCOMPARE(QSettings(backup, QSettings::IniFormat).value("Device/Port").toString(), QStringLiteral("8000"));

    dialog.findChild<QLineEdit*>(QStringLiteral("linePort"))->setText(QStringLiteral("1234"));
    dialog.findChild<QComboBox*>(QStringLiteral("cmbInit"))->setCurrentIndex(0);
    seen = false;
    choose(backup, &seen);
    QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("btnRestore")), Qt::LeftButton);
    QVERIFY(seen);
    QTRY_VERIFY_WITH_TIMEOUT(!dialog.isVisible(), kScreenWaitMs);
    QCOMPARE(tree.context->strDevPort, QStringLiteral("8000"));
    QCOMPARE(tree.context->nInitPage.load(), 2);
    const QSettings saved(tree.ConfigPath(), QSettings::IniFormat);
    QCOMPARE(saved.value("Device/Port").toString(), QStringLiteral("8000"));
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (qobject_cast<CHintDialog*>(w))
            delete w;
    }
}

// The restarted program: the start-up steps on the installation named by the environment, the main
// window shown, then its report (skin, language, the live-view tile's caption and where the tile lies)
// and screenshots of the window and of the tile with its caption and with the English one.
int RunRestarted(const QString& root)
{
    // Never outlives the test that started it, whatever it waits for.
    QTimer::singleShot(kProgramWaitMs, [] { std::_Exit(4); });
    const QString bin = root + QStringLiteral("/bin");
    const QString out = root + QStringLiteral("/restarted");
    QDir().mkpath(out);
    OverrideProgramDir(bin);
    StartAdminSession(bin, root + QStringLiteral("/Organization/Config.ini"));
    CAppContext* ctx = CAppContext::GetInstance();
    ctx->LoadImages();
    qApp->setStyleSheet(ProgramStyleSheet(ctx));
    FatherTabWidget window;
    HoldLoadMonitor(window);
    ShowMainWindow(window, QStringLiteral("Zorvik"));
    if (!QTest::qWaitForWindowExposed(&window, kScreenWaitMs))
        return 2;
    auto* tile = window.findChild<CPictureToolButton*>(QStringLiteral("LiveView"));
    if (!tile)
        return 3;
    // A wait that runs out still leaves the screenshots: the test judges them.
    QImage shot;
    (void)QTest::qWaitFor(
        [&] {
            shot = GrabScreen(&window);
            return Distance(shot.pixel(200, 2), kSkins[1].background) < 12;
        },
        kScreenWaitMs);
    shot.save(out + QStringLiteral("/window.png"));
    const QImage translated = GrabArea(tile);
    translated.save(out + QStringLiteral("/tile.png"));
    const QString caption = tile->caption();
    tile->setText(QString::fromUtf8(qgetenv(kEnglishCaptionVariable)));
    QImage english;
    (void)QTest::qWaitFor([&] { return (english = GrabArea(tile)) != translated; }, kScreenWaitMs);
    english.save(out + QStringLiteral("/tile_english.png"));

    // Written last, under another name first: the test reads the report once it exists whole.
    {
        QSettings report(out + QStringLiteral("/report.tmp"), QSettings::IniFormat);
        report.setValue("skin", ctx->nSkinType);
        report.setValue("language", ctx->strLanguage);
        report.setValue("caption", caption);
        report.setValue("translation", CInitLanguage::GetInstance()->Translate("NewTab.Live View"));
        report.setValue("tile", RectIn(tile, &window));
    }
    QFile::rename(out + QStringLiteral("/report.tmp"), out + QStringLiteral("/report.ini"));
    return 0;
}

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    app.setAttribute(Qt::AA_Use96Dpi, true);
    const QByteArray restarted = qgetenv(kRestartedVariable);
    if (!restarted.isEmpty())
        return RunRestarted(QFile::decodeName(restarted));
    SystemConfigRestartTest test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_systemconfig_restart.moc"
