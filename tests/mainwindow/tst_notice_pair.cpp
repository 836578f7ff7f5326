// Two notices at once over the main window maximised by its own button on a 1920x1080 X server (the
// screen's corner lies on the window, so the notices rest in the title strip): the CPU load warning
// and the download list's notice each read whole on the screen (words read back, pixels), neither
// lies over the other, and the warning's "No longer remind" stays in reach. A real click on it ends
// the warnings: its notice goes at once, the other notice stays, Config.ini keeps the answer and a
// later warning shows nothing. The screenshot is saved beside the binary
// (notice_pair_<skin>_<language>.png).
//
// The skin comes from ZORVIK_TEST_SKIN (2 light, else dark), the language from ZORVIK_TEST_LANGUAGE
// (a language file's name, English by default): the main window's page registry lives as long as
// the process, so each look runs in a process of its own.
#include <QPointer>
#include <QPushButton>
#include <QSettings>
#include <QtTest>

#include "AdminMainWindow.h"
#include "CAppContext.h"
#include "CHintDialog.h"
#include "CInitLanguage.h"
#include "CPUandRAM.h"
#include "CTitleBar.h"
#include "FatherTabWidget.h"
#include "RealDrag.h"
#include "ScreenPixels.h"
#include "ShownNotices.h"
#include "SkinShots.h"
#include "TestWaits.h"
#include "TextKey.h"

namespace {

QRect GlobalRect(const QWidget* w)
{
    return QRect(w->mapToGlobal(QPoint(0, 0)), w->size());
}

// The share of a widget's pixels where the screen shows something else than the widget draws:
// near 0 when it lies whole on the screen with nothing over it.
double HiddenShare(QWidget* w)
{
    const QImage screen = GrabScreenOf(w);
    const QImage drawn = w->grab().toImage().convertToFormat(QImage::Format_RGB32);
    if (screen.size() != drawn.size())
        return 1;
    int unlike = 0;
    for (int y = 0; y < drawn.height(); ++y)
        for (int x = 0; x < drawn.width(); ++x)
            unlike += Distance(screen.pixel(x, y), drawn.pixel(x, y)) > 40;
    return double(unlike) / double(drawn.width() * drawn.height());
}

// Keeps a notice on the screen for the test's time (a loaded machine may take seconds).
void Hold(CHintDialog* notice)
{
    notice->stayTimer()->stop();
    notice->closeTimer()->stop();
    if (notice->slideAnimation()->state() == QAbstractAnimation::Running)
        notice->slideAnimation()->setCurrentTime(notice->slideAnimation()->duration());
}

} // namespace

class TstNoticePair : public QObject {
    Q_OBJECT
private slots:
    void bothNoticesReadWholeAndTheWarningAnswers()
    {
        if (QGuiApplication::primaryScreen()->geometry().size() != QSize(1920, 1080))
            QSKIP("runs on a 1920x1080 screen");
        const int style = qEnvironmentVariableIntValue("ZORVIK_TEST_SKIN") == 2 ? 2 : 1;
        const QByteArray language =
            qEnvironmentVariable("ZORVIK_TEST_LANGUAGE", QStringLiteral("English")).toUtf8();
        QGuiApplication::setQuitOnLastWindowClosed(false);
        LanguageTree tree(style, language, "[Login]\nFirst=false\n[Basic]\nInit=0\n");
        QVERIFY(!tree.Repaired());
        QVERIFY(DressApplication());
        auto window = AdminMainWindow(tree);
        window->AddHomeTab();
        // The machine's own load raises no warning of its own: the test raises it as the popup does.
        QVERIFY(window->LoadPopup());
        window->LoadPopup()->Stop();
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get(), kScreenWaitMs));
        CTitleBar* bar = window->TitleBar();
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->Layout().ButtonRect(kBtnMax).center());
        const QRect work = QGuiApplication::primaryScreen()->availableGeometry();
        QTRY_COMPARE_WITH_TIMEOUT(window->frameGeometry(), work, kScreenWaitMs);

        QVERIFY(QMetaObject::invokeMethod(bar, "slot_full", Q_ARG(bool, false)));
        QCOMPARE(ShownNotices().size(), 1);
        QPointer<CHintDialog> warning = ShownNotices().first();
        Hold(warning);
        const QString queuedText = Translate(TEXT_KEY("PlayBack.Insert to the download list!"));
        QPointer<CHintDialog> queued = CHintDialog::Notify(window.get(), queuedText, 0);
        Hold(queued);
        QCOMPARE(ShownNotices().size(), 2);

        QPushButton* warningText = warning->textButtons().first();
        QPushButton* queuedVerdict = queued->textButtons().first();
        auto* remind = warning->findChild<QPushButton*>(QStringLiteral("hintRemindButton"));
        QVERIFY(remind && remind->isVisible());
        // What the screen shows: each verdict and the remind button as they draw themselves.
        QWidget* const shown[] = {warningText, queuedVerdict, remind};
        const auto allOnScreen = [&] {
            for (QWidget* w : shown)
                if (HiddenShare(w) >= 0.05)
                    return false;
            return true;
        };
        // The checks below say which one is not seen.
        const bool seen = QTest::qWaitFor(allOnScreen, kScreenWaitMs);
        GrabScreenOf(window.get())
            .save(ShotPath(
                QStringLiteral("notice_pair_%1_%2")
                    .arg(QLatin1String(style == 2 ? "light" : "dark"), QString::fromUtf8(language))));
        for (QWidget* w : shown) {
            const double hidden = HiddenShare(w);
            QVERIFY2(seen || hidden < 0.05, qPrintable(QStringLiteral("%1 of \"%2\" is not on the screen")
                                                           .arg(hidden)
                                                           .arg(qobject_cast<QPushButton*>(w)->text())));
        }
        QVERIFY2(!warning->frameGeometry().intersects(queued->frameGeometry()),
                 "one notice lies over the other");
        QCOMPARE(warningText->text(),
                 Translate(TEXT_KEY("Main.Excessive CPU will cause program exceptions.")));
        QCOMPARE(queuedVerdict->text(), queuedText);
        for (QWidget* w : shown) {
            QVERIFY(w->width() >= w->sizeHint().width());
            QVERIFY(work.contains(GlobalRect(w)));
        }

        QVERIFY(RealClick(GlobalRect(remind).center()));
        QTRY_VERIFY_WITH_TIMEOUT(!warning, kScreenWaitMs);
        QVERIFY(queued && queued->isVisible());
        QVERIFY(!bar->LoadWarnEnabled());
        const QSettings config(CAppContext::GetInstance()->ConfigPath(), QSettings::IniFormat);
        QCOMPARE(config.value(QLatin1String(CTitleBar::kNoLoadRemindKey)).toString(), QStringLiteral("true"));
        QVERIFY(QMetaObject::invokeMethod(bar, "slot_full", Q_ARG(bool, false)));
        QCOMPARE(ShownNotices(), QList<CHintDialog*>{queued.data()});
        queued->myClose();
    }
};

QTEST_MAIN(TstNoticePair)
#include "tst_notice_pair.moc"
