// The first start of an empty data folder, through the start-up decisions: the installation's
// settings make the first-run wizard due, the wizard writes the first stores, and the real login
// dialog then accepts "admin" with the password set in the wizard (and nothing else), leaving the
// full menu rights and the administrator's channel map behind. The next start goes to the login.
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QtTest>

#include "CAppContext.h"
#include "CInitialization.h"
#include "CLogin.h"
#include "ConfigValue.h"
#include "DialogDriving.h"
#include "InstallDefaults.h"
#include "LoginFixture.h"
#include "StartupSteps.h"

namespace {
StartStep FirstStep(const QString& configPath)
{
    const QSettings config(configPath, QSettings::IniFormat);
    return FirstStartStep(SettingText(config, QStringLiteral("Login/First")));
}

} // namespace

class TstWizardLogin : public QObject {
    Q_OBJECT

private slots:
    void wizardStoresAcceptedByLogin()
    {
        ScratchTree tree;
        tree.MakeDir(QStringLiteral("Organization"));
        tree.MakeDir(QStringLiteral("sound/en"));
        const QString data = tree.Path(QStringLiteral("Organization"));
        QVERIFY(WriteInstallDefaults(data));
        CAppContext::Destroy();
        CAppContext* ctx = CAppContext::GetInstance();
        QCOMPARE(int(FirstStep(ctx->ConfigPath())), int(StartStep::Wizard));

        const QString password = QStringLiteral("Zorvik-42");
        {
            CInitialization wizard;
            WhenShown(&wizard, [&] {
                QTest::keyClicks(Child<QLineEdit>(&wizard, "linePassword"), password);
                QTest::keyClicks(Child<QLineEdit>(&wizard, "lineConfirm"), password);
                Child<QCheckBox>(&wizard, "checkLogin")->setChecked(false);
                Child<QPushButton>(&wizard, "btnNext")->click();
                for (const char* answer : {"lineAnswer1", "lineAnswer2", "lineAnswer3"})
                    QTest::keyClicks(Child<QLineEdit>(&wizard, answer), QStringLiteral("blue"));
                Child<QPushButton>(&wizard, "btnOk")->click();
            });
            const int result = wizard.ExecWizard();
            QCOMPARE(result, 1);
            QCOMPARE(int(StepAfterWizard(result, ctx->bShowLoginAfterWizard)), int(StartStep::Login));
        }
        QVERIFY(ctx->strUserName.isEmpty());

        // The wrong password first, then the one set in the wizard.
        MessageBoxAnswerer boxes;
        CLogin login;
        WhenShown(&login, [&] {
            QTest::keyClicks(login.form().lineUserName, QStringLiteral("admin"));
            QVERIFY(login.form().butForget->isVisible());
            QTest::keyClicks(login.form().linePassword, QStringLiteral("zorvik-42"));
            login.form().butLogin->click();
            login.form().linePassword->clear();
            QTest::keyClicks(login.form().linePassword, password);
            login.form().butLogin->click();
        });
        QCOMPARE(login.ExecLogin(), 1);
        QCOMPARE(boxes.texts.size(), 1);
        QCOMPARE(ctx->strUserName, QStringLiteral("admin"));
        QCOMPARE(ctx->nUserRight, 0xFFFF);
        QCOMPARE(ctx->mapChannelRight,
                 (QMap<QString, QString>{{QStringLiteral("admin"), QStringLiteral("admin")}}));
        QCOMPARE(CDataManager::GetInstance()->currentUserName, QStringLiteral("admin"));
        QCOMPARE(int(FirstStep(ctx->ConfigPath())), int(StartStep::Login));
        CDataManager::DestroyInstance();
        CAppContext::Destroy();
    }
};

QTEST_MAIN(TstWizardLogin)
#include "tst_wizardlogin.moc"
