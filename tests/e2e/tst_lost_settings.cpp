// A data folder whose Config.ini was lost (removed to reset the settings, or left empty by a write
// never flushed) but whose users remain: the program's own start-up, run from this test's file on a
// runnable tree of the test's own, shows the login dialog, not the first-run wizard, and the
// operator's user logs in with its own password; its role and the other users are still there
// afterwards. The lost file is rebuilt as a damaged one
// is, and the operator is told once: the storage folders are the data folder's again (a download and
// a recording have a folder, System Config's backup restores), and the security questions are gone.
// In-process on a real X server.
#include <QProcess>
#include <QtTest>

#include "ConfigBackupRules.h"
#include "DownloadRules.h"
#include "FirstRunStores.h"
#include "InstallDefaults.h"
#include "LoginRules.h"
#include "RestartedProgram.h"
#include "SystemConfigRules.h"
#include "TextCipher.h"
#include "XMLRoleInfo.h"
#include "XMLUserInfo.h"

namespace {

const QString kUser = QStringLiteral("op1");
const QString kPassword = QStringLiteral("Gate-4711");
const QString kRole = QStringLiteral("guards");
// Playback and the log viewer: no live page, whose report would wait for devices this tree has not.
const int kRights = 0x4000 | 0x0100;

QString Enciphered(const QString& text, const QString& owner)
{
    QByteArray hex;
    return EncryptToHex(text.toUtf8(), owner.toUtf8(), &hex) ? QString::fromLatin1(hex) : QString();
}

} // namespace

class TstLostSettings : public QObject {
    Q_OBJECT

private slots:
    // Lost: removed, or left empty by a write never flushed (a power loss, a full disk).
    void loginWithoutConfigIni_data()
    {
        QTest::addColumn<bool>("empty");
        QTest::addColumn<QString>("told");
        QTest::newRow("missing")
            << false << "The settings file was missing and is rebuilt: every setting is at its default.";
        QTest::newRow("empty")
            << true << "The settings file was empty and is rebuilt: every setting is at its default.";
    }
    void loginWithoutConfigIni()
    {
        QFETCH(bool, empty);
        QFETCH(QString, told);
        ScratchTree tree;
        LinkProgramFiles(tree);
        tree.MakeDir(QStringLiteral("Organization"));
        const QString data = tree.Path(QStringLiteral("Organization"));
        // An installation in use: the first run done, a role and an operator of the administrator's.
        QVERIFY(WriteInstallDefaults(data));
        CAppContext::Destroy();
        FirstRunInput first;
        first.password = QStringLiteral("Admin-123");
        first.answers = {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")};
        QString error;
        QVERIFY2(WriteFirstRunStores(first, &error), qPrintable(error));
        ROLE_INFO role;
        role.name = kRole;
        role.right = Enciphered(QString::number(kRights), kRole);
        QCOMPARE(XMLRoleInfo::AddRole(role), 0);
        USER_INFO user;
        user.name = kUser;
        user.pwd = Enciphered(kPassword, kUser);
        user.roleID = XMLRoleInfo::GetRoleId(kRole).toUInt();
        user.right = Enciphered(QString::number(kRights), kUser);
        QCOMPARE(XMLUserInfo::AddUser(user), 0);
        CAppContext::Destroy();
        // The settings are lost.
        QVERIFY(QFile::remove(tree.Path(QStringLiteral("Organization/Config.ini"))));
        if (empty)
            tree.Write(QStringLiteral("Organization/Config.ini"), QByteArray());

        // The program's start-up: the login dialog is typed with op1's password; a wizard in its
        // place is never answered, and the program leaves no report.
        RestartedProgram started(tree.Root(), QStringLiteral("started"), kUser, kPassword);
        QProcess program;
        program.setProcessChannelMode(QProcess::ForwardedChannels);
        program.start(QCoreApplication::applicationFilePath(), {});
        QVERIFY2(program.waitForStarted(kScreenWaitMs), qPrintable(program.errorString()));
        const auto stop = qScopeGuard([&] {
            if (program.state() != QProcess::NotRunning) {
                program.kill();
                program.waitForFinished(kScreenWaitMs);
            }
        });
        QVERIFY2(started.WaitForEnd(kProgramWaitMs), "the program did not show the login dialog");
        QVERIFY(QTest::qWaitFor([&] { return program.state() == QProcess::NotRunning; }, kScreenWaitMs));
        const QSettings seen = started.Report();
        QCOMPARE(seen.value("user").toString(), kUser);
        QStringList tiles = seen.value("tiles").toStringList();
        tiles.sort();
        QCOMPARE(tiles, (QStringList{"Log", "Playback"}));
        QCOMPARE(started.ExitCode(), FatherTabWidget::kExitCode);

        // Nothing of the users was lost, and the next start is no first run either.
        OverrideProgramDir(tree.Bin());
        CAppContext::Destroy();
        QCOMPARE(XMLRoleInfo::GetRoleId(kRole), QStringLiteral("2"));
        QCOMPARE(XMLUserInfo::GetUserRoleId(kUser), QStringLiteral("2"));
        QCOMPARE(CheckUserPassword(QStringLiteral("admin"), first.password), LoginCheck::Accepted);
        const QSettings config(tree.Path(QStringLiteral("Organization/Config.ini")), QSettings::IniFormat);
        QCOMPARE(config.value("Login/First").toString(), QString());
        QCOMPARE(config.value("style/style").toInt(), 1);
        QCOMPARE(config.value("Login/Question1").toString(), QString());

        // Told once, before the login.
        QCOMPARE(
            started.Notices(),
            QStringList{told + "\nThe security questions are gone: \"Forgot Password\" is not offered."});

        // The storage folders are the data folder's: a download and a recording have a folder.
        CAppContext* ctx = CAppContext::GetInstance();
        const StorageFolders folders = ctx->GetStorageFolders();
        QCOMPARE(folders.picture, ctx->strDataPath + "/Picture");
        QCOMPARE(folders.handleRecord, ctx->strDataPath + "/HandleRecord");
        QCOMPARE(folders.remoteRecord, ctx->strDataPath + "/RemoteRecord");
        QCOMPARE(folders.backupRecord, ctx->strDataPath + "/BackupRecordPath");
        const char name[] = "Demo NVR";
        const char address[] = "127.0.0.1";
        const QString download = DownloadRules::DownloadPath(folders.remoteRecord, 1, name, sizeof name,
                                                             address, sizeof address, 0, 1700000000, ".h264");
        QString reason, partial;
        QVERIFY2(!download.isEmpty() && DownloadRules::PrepareTarget(download, &partial, &reason),
                 qPrintable(reason));
        // An alarm has its sound.
        QVERIFY(QFileInfo(ctx->strAlarmSound[1]).isFile());
        // System Config's backup of these settings is restored by its own restore.
        const SystemConfigValues values = SystemConfigRules::ValuesFromContext(*ctx, 1);
        const QString backup = tree.Path(QStringLiteral("SystemConfig.ini"));
        QVERIFY2(ConfigBackup::WriteBackup(backup, values, &error), qPrintable(error));
        const ConfigBackup::RestoreResult restored = ConfigBackup::ReadBackup(backup, values, {"English"});
        QVERIFY2(restored.ok, qPrintable(QString::fromLatin1(restored.reasonKey) + " " + restored.detail));
        CAppContext::Destroy();
    }
};

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    app.setAttribute(Qt::AA_Use96Dpi, true);
    // The program under test is this file again: it then runs the program's start-up.
    if (int code = 0; RestartedProgram::RunIfRestarted(&code))
        return code;
    TstLostSettings test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_lost_settings.moc"
