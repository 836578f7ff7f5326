// The CPU (and memory) load warning beside another notice over the main window on a 1920x1080 X server, at
// the window's widths an operator meets: maximised by its own button (1920), and 1366x768 and the default
// 1024x768 over the screen's corner, with one tab and (at 1024) two. The screen's corner lies on the
// window, so the notices rest in the title strip where it holds them whole, else in the corner. At
// every width the two notices each read whole on the screen (words read back, pixels), neither lies
// over the other, and the warning offers the same two choices, each whole on the screen: "No longer
// remind" and the close button, each with a tool tip that says what it does. A real click on the close
// closes that warning only: a later warning shows again. A real click on "No longer remind" ends the
// warnings until the program restarts: a later warning shows nothing. Either way the warning goes at
// once, the other notice stays and Config.ini is untouched. The screenshots are saved beside the binary
// (notice_pair_<skin>_<language>_<width>_<tabs>tabs.png).
//
// The skin comes from ZORVIK_TEST_SKIN (2 light, else dark), the language from ZORVIK_TEST_LANGUAGE
// (a language file's name, English by default): the main window's page registry lives as long as
// the process, so each look runs in a process of its own.
#include <QPointer>
#include <QPushButton>
#include <QSettings>
#include <QToolButton>
#include <QtTest>
#include <memory>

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

// The share of a widget's pixels where the screen shows something else than its window draws there:
// near 0 when it lies whole on the screen with nothing over it.
double HiddenShare(QWidget* w)
{
    const QImage screen = GrabScreenOf(w);
    QWidget* window = w->window();
    const QImage drawn = window->grab(QRect(w->mapTo(window, QPoint(0, 0)), w->size()))
                             .toImage()
                             .convertToFormat(QImage::Format_RGB32);
    if (screen.size() != drawn.size())
        return 1;
    int unlike = 0;
    for (int y = 0; y < drawn.height(); ++y)
        for (int x = 0; x < drawn.width(); ++x)
            unlike += Distance(screen.pixel(x, y), drawn.pixel(x, y)) > 40;
    return double(unlike) / double(drawn.width() * drawn.height());
}

// The close button the notice shows (its title bar's in the corner, its first line's in the strip).
QToolButton* ShownClose(const CHintDialog* notice)
{
    for (QToolButton* b : notice->findChildren<QToolButton*>(QStringLiteral("close")))
        if (b->isVisible())
            return b;
    return nullptr;
}

QString WarningText(bool memory)
{
    return memory ? Translate(TEXT_KEY("Main.Excessive RAM will cause program exceptions."))
                  : Translate(TEXT_KEY("Main.Excessive CPU will cause program exceptions."));
}

} // namespace

class TstNoticePair : public QObject {
    Q_OBJECT

    std::unique_ptr<LanguageTree> m_tree;
    std::unique_ptr<FatherTabWidget> m_window;
    int m_style = 1;
    QByteArray m_language;

    CTitleBar* Bar() const { return m_window->TitleBar(); }

    QString NoLoadRemind() const
    {
        const QSettings config(CAppContext::GetInstance()->ConfigPath(), QSettings::IniFormat);
        return config.value(QStringLiteral("System/NoLoadRemind")).toString();
    }

    // A memory or CPU warning as the load popup raises it, held on the screen; null when none shows.
    CHintDialog* RaiseWarning(bool memory = false)
    {
        const QList<CHintDialog*> before = ShownNotices();
        if (!QMetaObject::invokeMethod(Bar(), "slot_full", Q_ARG(bool, memory)))
            return nullptr;
        for (CHintDialog* notice : ShownNotices()) {
            if (!before.contains(notice)) {
                HoldNotice(notice);
                return notice;
            }
        }
        return nullptr;
    }

private slots:
    void initTestCase()
    {
        if (QGuiApplication::primaryScreen()->geometry().size() != QSize(1920, 1080))
            QSKIP("runs on a 1920x1080 screen");
        m_style = qEnvironmentVariableIntValue("ZORVIK_TEST_SKIN") == 2 ? 2 : 1;
        m_language = qEnvironmentVariable("ZORVIK_TEST_LANGUAGE", QStringLiteral("English")).toUtf8();
        QGuiApplication::setQuitOnLastWindowClosed(false);
        m_tree =
            std::make_unique<LanguageTree>(m_style, m_language, "[Login]\nFirst=false\n[Basic]\nInit=0\n");
        QVERIFY(!m_tree->Repaired());
        QVERIFY(DressApplication());
        m_window = AdminMainWindow(*m_tree);
        m_window->AddHomeTab();
        // The machine's own load raises no warning of its own: the test raises it as the popup does.
        QVERIFY(m_window->LoadPopup());
        m_window->LoadPopup()->Stop();
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get(), kScreenWaitMs));
    }

    void cleanupTestCase()
    {
        CloseShownNotices();
        m_window.reset();
        m_tree.reset();
    }

    // Each row starts from a run that warns, with no notice on the screen and no answer kept.
    void init()
    {
        CloseShownNotices();
        QSettings config(CAppContext::GetInstance()->ConfigPath(), QSettings::IniFormat);
        config.remove(QStringLiteral("System/NoLoadRemind"));
        config.sync();
        if (m_window)
            Bar()->ResumeLoadWarnings();
    }

    void bothChoicesAtEveryWidth_data()
    {
        QTest::addColumn<QSize>("window"); // over the screen's bottom-right corner; invalid: maximised
        QTest::addColumn<int>("tabs");
        QTest::addColumn<bool>("memory"); // the memory warning, else the CPU one
        QTest::newRow("1920x1080 maximised") << QSize() << 1 << false;
        QTest::newRow("1366x768") << QSize(1366, 768) << 1 << false;
        QTest::newRow("1024x768") << QSize(1024, 768) << 1 << false;
        QTest::newRow("1024x768, 2 tabs") << QSize(1024, 768) << 2 << false;
        QTest::newRow("1024x768, memory") << QSize(1024, 768) << 1 << true;
    }
    void bothChoicesAtEveryWidth()
    {
        QFETCH(QSize, window);
        QFETCH(int, tabs);
        QFETCH(bool, memory);
        while (m_window->count() < tabs)
            m_window->AddHomeTab();
        while (m_window->count() > tabs)
            emit m_window->tabCloseRequested(m_window->count() - 1);
        QCOMPARE(m_window->count(), tabs);
        CTitleBar* bar = Bar();
        const QRect work = QGuiApplication::primaryScreen()->availableGeometry();
        const bool maximised = !window.isValid();
        if (CAppContext::GetInstance()->bMainMaximized != maximised)
            QTest::mouseClick(bar, Qt::LeftButton, {}, bar->Layout().ButtonRect(kBtnMax).center());
        QRect wanted = work;
        if (!maximised) {
            wanted = QRect(QPoint(0, 0), window);
            wanted.moveBottomRight(work.bottomRight());
            m_window->setGeometry(wanted);
        }
        QTRY_COMPARE_WITH_TIMEOUT(m_window->frameGeometry(), wanted, kScreenWaitMs);
        QTest::qWait(200); // the strip lays itself out at the new width

        QPointer<CHintDialog> warning = RaiseWarning(memory);
        QVERIFY(warning);
        const QString queuedText = Translate(TEXT_KEY("PlayBack.Insert to the download list!"));
        QPointer<CHintDialog> queued = CHintDialog::Notify(m_window.get(), queuedText, 0);
        HoldNotice(queued);
        QCOMPARE(ShownNotices().size(), 2);

        // What the screen shows: each verdict and both of the warning's choices as they draw
        // themselves, whole.
        QPushButton* warningText = warning->textButtons().first();
        QPushButton* queuedVerdict = queued->textButtons().first();
        auto* remind = warning->findChild<QPushButton*>(QStringLiteral("hintRemindButton"));
        QToolButton* close = ShownClose(warning);
        QVERIFY2(remind && remind->isVisible(), "\"No longer remind\" is not shown");
        QVERIFY2(close, "the warning shows no close button");
        QWidget* const shown[] = {warningText, queuedVerdict, remind, close};
        const auto allOnScreen = [&] {
            for (QWidget* w : shown)
                if (HiddenShare(w) >= 0.05)
                    return false;
            return true;
        };
        // The checks below say which one is not seen.
        const bool seen = QTest::qWaitFor(allOnScreen, kScreenWaitMs);
        const QString width = (maximised ? QStringLiteral("1920") : QString::number(window.width())) +
                              QStringLiteral("_%1tabs").arg(tabs);
        GrabScreenOf(m_window.get())
            .save(ShotPath(QStringLiteral("notice_pair_%1_%2_%3")
                               .arg(QLatin1String(m_style == 2 ? "light" : "dark"),
                                    QString::fromUtf8(m_language), width + (memory ? "_memory" : ""))));
        for (QWidget* w : shown) {
            const double hidden = HiddenShare(w);
            const auto* button = qobject_cast<QAbstractButton*>(w);
            QVERIFY2(seen || hidden < 0.05,
                     qPrintable(QStringLiteral("%1 of \"%2\" is not on the screen")
                                    .arg(hidden)
                                    .arg(button->text().isEmpty() ? button->objectName() : button->text())));
            if (w != close) // a picture of fixed size; the others carry words
                QVERIFY(w->width() >= w->sizeHint().width());
            QVERIFY(work.contains(GlobalRect(w)));
        }
        QVERIFY2(!warning->frameGeometry().intersects(queued->frameGeometry()),
                 "one notice lies over the other");
        QCOMPARE(warningText->text(), WarningText(memory));
        QCOMPARE(queuedVerdict->text(), queuedText);
        QCOMPARE(remind->text(), Translate(TEXT_KEY("No longer remind")));
        QCOMPARE(close->toolTip(),
                 Translate(TEXT_KEY("Main.Close this notice: later load warnings still show.")));
        QCOMPARE(remind->toolTip(),
                 Translate(TEXT_KEY("Main.No more load warnings until the program restarts.")));

        // The close: that warning goes, the next one shows again.
        QVERIFY(RealClick(GlobalRect(close).center()));
        QTRY_VERIFY_WITH_TIMEOUT(!warning || !warning->isVisible(), kScreenWaitMs);
        QVERIFY(queued && queued->isVisible());
        QVERIFY(bar->LoadWarnEnabled());
        QCOMPARE(NoLoadRemind(), QString());

        // "No longer remind", on the next warning: no more in this run, nothing kept for the next.
        warning = RaiseWarning(memory);
        QVERIFY(warning);
        remind = warning->findChild<QPushButton*>(QStringLiteral("hintRemindButton"));
        QVERIFY(remind && remind->isVisible());
        QVERIFY(QTest::qWaitFor([&] { return HiddenShare(remind) < 0.05; }, kScreenWaitMs));
        QVERIFY(RealClick(GlobalRect(remind).center()));
        QTRY_VERIFY_WITH_TIMEOUT(!warning, kScreenWaitMs);
        QVERIFY(queued && queued->isVisible());
        QVERIFY(!bar->LoadWarnEnabled());
        QCOMPARE(NoLoadRemind(), QString());
        QVERIFY(!RaiseWarning());
        QCOMPARE(ShownNotices(), QList<CHintDialog*>{queued.data()});
    }
};

QTEST_MAIN(TstNoticePair)
#include "tst_notice_pair.moc"
