// The login dialog and the loading splash as the user sees them, on a real X server in both skins:
// the skin's background card, the styled edits with their icons, the accent Login button, the
// turning spinner and the "loading..." text, checked by the pixels of a screenshot (saved beside the
// test binary for a look by eye).
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyleOptionButton>
#include <QtTest>
#include <functional>

#include "CAppContext.h"
#include "CLogin.h"
#include "CLogining.h"
#include "ConfigRepair.h"
#include "DamagedConfig.h"
#include "LoginFixture.h"
#include "SkinShots.h"
#include "StartupSteps.h"
#include "TestWaits.h"

namespace {
struct LookRow {
    QRgb card;
    QRgb edit;
    QRgb accent;
};
const LookRow kLooks[] = {
    {qRgb(0x2b, 0x2d, 0x31), qRgb(0x1f, 0x20, 0x23), qRgb(0x3d, 0x8b, 0xfd)},
    {qRgb(0xf4, 0xf5, 0xf7), qRgb(0xff, 0xff, 0xff), qRgb(0x0b, 0x66, 0xe4)},
};

// Grabs the screen under the window once it shows the window painted with its style sheet (the
// skin's card colour at (60, 300), and painted(shot)), waiting at most 5 s, and saves the grab.
QImage Shoot(QWidget* window, const QString& name, QRgb card,
             const std::function<bool(const QImage&)>& painted)
{
    QImage shot;
    (void)QTest::qWaitFor(
        [&] {
            shot = GrabScreen(window).convertToFormat(QImage::Format_RGB32);
            return Distance(shot.pixel(60, 300), card) < 24 && painted(shot);
        },
        kScreenWaitMs);
    shot.save(ShotPath(name));
    return shot;
}
} // namespace

class TstLoginLook : public QObject {
    Q_OBJECT

private slots:
    void look_data() { AddSkinRows(); }
    void look()
    {
        QFETCH(int, skinIndex);
        const SkinRow& skin = kSkins[skinIndex];
        const LookRow& look = kLooks[skinIndex];
        LoginFixture tree(skin.style);
        tree.SetLogin({{"User", "admin"}});
        tree.StoreQuestions();
        QVERIFY(DressApplication());
        auto resetSheet = qScopeGuard([] { qApp->setStyleSheet(QString()); });

        CLogin login;
        login.resize(754, 478);
        login.move(40, 40);
        login.show();
        QVERIFY(QTest::qWaitForWindowExposed(&login, kScreenWaitMs));
        login.form().linePassword->setText(QStringLiteral("Secret12"));
        QPushButton* button = login.form().butLogin;
        const QImage shot =
            Shoot(&login, QStringLiteral("login-%1").arg(skin.name), look.card, [&](const QImage& grab) {
                return Distance(grab.pixel(button->mapTo(&login, QPoint(6, button->height() / 2))),
                                look.accent) < 24 &&
                       DistinctColours(grab, RectIn(button, &login)) > 3;
            });
        const auto at = [&](QWidget* w, QPoint p) { return shot.pixel(w->mapTo(&login, p)); };

        QVERIFY2(Distance(shot.pixel(60, 300), look.card) < 24, "no background card");
        QLineEdit* name = login.form().lineUserName;
        QVERIFY2(Distance(at(name, QPoint(name->width() - 8, 6)), look.edit) < 24, "the edit is not styled");
        QVERIFY2(Distance(at(button, QPoint(6, button->height() / 2)), look.accent) < 24,
                 "the Login button is not styled");
        // Its label is drawn on it.
        QVERIFY(DistinctColours(shot, RectIn(button, &login)) > 3);
        // The icons cover the left ends of the edits; the typed name starts right of them.
        QVERIFY2(DistinctColours(
                     shot, QRect(login.form().labUserName->mapTo(&login, QPoint(0, 0)), QSize(41, 41))) > 3,
                 "no user icon");
        QVERIFY2(DistinctColours(
                     shot, QRect(login.form().labPassword->mapTo(&login, QPoint(0, 0)), QSize(41, 41))) > 3,
                 "no password icon");
        QVERIFY2(DistinctColours(shot, QRect(name->mapTo(&login, QPoint(42, 4)), QSize(60, 33))) > 3,
                 "no name shown");
        QVERIFY(login.form().butForget->isVisible());
        QVERIFY2(DistinctColours(
                     shot, QRect(login.form().butclose->mapTo(&login, QPoint(0, 0)), QSize(23, 23))) > 2,
                 "no close button");
        QVERIFY2(
            DistinctColours(shot, QRect(login.form().btnSee->mapTo(&login, QPoint(0, 0)), QSize(20, 20))) > 2,
            "no show-password button");
        // The boxes show the skin's check pictures, not a frame of the program's style sheet.
        const QImage unchecked(CAppContext::GetInstance()->strSkinPath +
                               QStringLiteral("/Dialog/Unchecked.png"));
        QVERIFY(!unchecked.isNull());
        QCheckBox* remember = login.form().checkRemember;
        QStyleOptionButton option;
        option.initFrom(remember);
        const QRect indicator =
            remember->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, remember);
        QCOMPARE(indicator.size(), QSize(16, 16));
        login.close();

        CLogining splash;
        splash.resize(754, 478);
        splash.move(40, 40);
        splash.show();
        QVERIFY(QTest::qWaitForWindowExposed(&splash, kScreenWaitMs));
        const QRect spinner(320, 180, 100, 100);
        const QImage first =
            Shoot(&splash, QStringLiteral("splash-%1").arg(skin.name), look.card, [&](const QImage& grab) {
                return DistinctColours(grab, spinner) > 3 &&
                       DistinctColours(grab, QRect(320, 300, 100, 30)) > 3;
            });
        QVERIFY2(Distance(first.pixel(60, 300), look.card) < 24, "no background card");
        QVERIFY2(DistinctColours(first, spinner) > 3, "no spinner");
        // Its leading spokes stand out from the card.
        int contrast = 0;
        for (int y = spinner.top(); y <= spinner.bottom(); ++y)
            for (int x = spinner.left(); x <= spinner.right(); ++x)
                contrast = qMax(contrast, Distance(first.pixel(x, y), look.card));
        QVERIFY2(contrast > 240, qPrintable(QStringLiteral("the spinner hardly shows (%1)").arg(contrast)));
        QVERIFY2(DistinctColours(first, QRect(320, 300, 100, 30)) > 3, "no loading text");
        // The spinner turns.
        QTRY_VERIFY_WITH_TIMEOUT(first.copy(spinner) !=
                                     GrabScreen(&splash).convertToFormat(QImage::Format_RGB32).copy(spinner),
                                 kScreenWaitMs);
    }

    // A damaged Config.ini: start-up repairs it before anything reads it, so the login still has its
    // skin, its texts and its close button, in the skin that survived (binary garbage and an unknown
    // skin give the first skin). A lost one (no config: none; an empty file, here a line break, as a
    // write never flushed leaves it; a file of garbage alone) is rebuilt the same way, in the first
    // skin, in English rather than its text keys, and so is one that holds only a login's keys. The security
    // questions are lost either way: the notice says so, and the login offers no password reset.
    void damagedConfig_data()
    {
        QTest::addColumn<int>("skinIndex");
        QTest::addColumn<QByteArray>("config");
        QTest::addColumn<QString>("loginText");
        const QByteArray garbage = ConfigGarbage();
        QTest::newRow("dark, unknown skin") << 0 << ConfigWithUnknownSkin() << "Login";
        QTest::newRow("dark, lost") << 0 << QByteArray() << "Login";
        QTest::newRow("dark, empty") << 0 << QByteArray("\n") << "Login";
        QTest::newRow("dark, only garbage") << 0 << garbage + garbage << "Login";
        // What a login left of an empty file before empty files were rebuilt: readable, but without a
        // language or a storage folder.
        QTest::newRow("dark, a login's keys only")
            << 0 << QByteArray("[Login]\nAutoLogin=false\nPW=99\nRemeberPW=true\nUser=admin\n") << "Login";
        QTest::newRow("light, garbage language")
            << 1 << QByteArray("[style]\nstyle=2\n[System]\nLanguage=\x01\xfe\n") + garbage << "Login";
        // Half the groups of settings left, lines of garbage after them, in both languages.
        const QByteArray half =
            "[Login]\nUser=admin\nPW=99\nRemeberPW=true\nAutoLogin=false\n[Device]\nAutoFill=true\nPort=1\n"
            "UserName=a\nPassWord=b\n[System]\nMaxtype=false\nisCheck=false\nCheckDate=0\n"
            "CheckTime=02:00:00\n[Logs]\nAlarmLogSaveTime=30\nSystemLogSaveTime=30\n";
        QTest::newRow("dark, half lost")
            << 0 << half + "[style]\nstyle=1\n[System]\nLanguage=English\n" + garbage << "Login";
        QTest::newRow("light, half lost, Chinese")
            << 1 << half + "[style]\nstyle=2\n[System]\nLanguage=Chinese\n" + garbage
            << QString::fromUtf8("\xe7\x99\xbb\xe5\xbd\x95");
    }
    void damagedConfig()
    {
        QFETCH(int, skinIndex);
        QFETCH(QByteArray, config);
        QFETCH(QString, loginText);
        const LookRow& look = kLooks[skinIndex];
        LoginFixture tree(kSkins[skinIndex].style);
        if (config.isEmpty())
            QVERIFY(QFile::remove(tree.ConfigPath()));
        else
            tree.Tree().Write(QStringLiteral("Organization/Config.ini"), config);
        CAppContext::Destroy();
        CInitLanguage::Release();
        const ConfigRepair repair = StartLanguageAndSettings(tree.Tree().Bin(), MissingConfig::Rebuild);
        QVERIFY(repair.written);
        QCOMPARE(repair.missing, config.isEmpty());
        QVERIFY(!ConfigRepairText(repair).isEmpty());
        QVERIFY(DressApplication());
        auto resetSheet = qScopeGuard([] { qApp->setStyleSheet(QString()); });

        CLogin login;
        login.resize(754, 478);
        login.move(40, 40);
        login.show();
        QVERIFY(QTest::qWaitForWindowExposed(&login));
        QPushButton* close = login.form().butclose;
        const QRect closeRect(close->mapTo(&login, QPoint(0, 0)), QSize(23, 23));
        const QImage shot =
            Shoot(&login, QStringLiteral("login-damaged-%1").arg(QTest::currentDataTag()), look.card,
                  [&](const QImage& grab) { return DistinctColours(grab, closeRect) > 2; });
        QVERIFY2(Distance(shot.pixel(60, 300), look.card) < 24, "no background card");
        QVERIFY2(DistinctColours(shot, closeRect) > 2, "no close button");
        QCOMPARE(login.form().butLogin->text(), loginText); // a text, not its key
        login.form().lineUserName->setText(QStringLiteral("admin"));
        QVERIFY2(login.form().butForget->isHidden(), "a reset is offered without security questions");
        QVERIFY(close->isVisible());
        close->click();
        QTRY_VERIFY_WITH_TIMEOUT(!login.isVisible(), 5000);

        // The notice start-up shows once: its whole text fits the box.
        CInformation box;
        box.setText(ConfigRepairText(repair));
        box.setGrowsToText(true); // as start-up shows it
        box.move(40, 40);
        box.show();
        QVERIFY(QTest::qWaitForWindowExposed(&box));
        const auto* text = box.findChild<QLabel*>(QStringLiteral("labtext"));
        QVERIFY(text->text().contains(config.trimmed().isEmpty()
                                          ? QStringLiteral("is rebuilt: every setting is at its default.")
                                          : QStringLiteral("Config.ini.damaged")));
        // The reset's button named as the login shows it.
        QVERIFY2(
            text->text().contains(QLatin1Char('"') + Translate("Login.Forget Password") + QLatin1Char('"')) &&
                !text->text().contains(QStringLiteral("Login.")),
            qPrintable(text->text()));
        QVERIFY2(text->heightForWidth(text->width()) <= text->height(), qPrintable(text->text()));
        auto* ok = box.findChild<QPushButton*>(QStringLiteral("btnOk"));
        QVERIFY(RectIn(text, &box).bottom() < RectIn(ok, &box).top());
        QVERIFY(box.rect().contains(RectIn(ok, &box)));
        QImage notice;
        QVERIFY(QTest::qWaitFor(
            [&] {
                notice = GrabScreen(&box);
                return DistinctColours(notice, RectIn(ok, &box)) > 3;
            },
            5000));
        notice.save(ShotPath(QStringLiteral("notice-damaged-%1").arg(QTest::currentDataTag())));
    }
};

QTEST_MAIN(TstLoginLook)
#include "tst_loginlook.moc"
