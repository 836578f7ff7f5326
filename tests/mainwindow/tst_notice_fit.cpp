// Notices over the main window as large as a real X server of 1024 x 768 (the window's default size) or
// 1366 x 768, so the screen's corner lies on the window, with 1, 4 and 12 tabs open: every text of every
// notice reads whole, its verdict and its reasons (an export's refusal among them). Each text's button
// carries all its words (read back) at the width they need, lies whole on the screen and inside the
// notice, and the screen shows it as the button draws itself (pixels); a notice that rests in the title
// strip covers no tab or button of it, and one whose texts the strip cannot hold whole takes the
// corner. With the e-map viewer over the strip, a warning does not float in the strip over the viewer.
// Screenshots are saved beside the binary (notice_<skin>_<width>_<tabs>_<notice>.png).
//
// The skin comes from ZORVIK_TEST_SKIN (2 light, else dark): the main window's page registry lives as
// long as the process, so each skin runs in a process of its own.
#include <QPushButton>
#include <QTabBar>
#include <QtTest>
#include <memory>

#include "AdminMainWindow.h"
#include "CAppContext.h"
#include "CEMapDlg.h"
#include "CHintDialog.h"
#include "CInitLanguage.h"
#include "CPUandRAM.h"
#include "CTitleBar.h"
#include "FatherTabWidget.h"
#include "ShownNotices.h"
#include "SkinShots.h"
#include "TestWaits.h"
#include "TextKey.h"

namespace {

struct NoticeRow {
    const char* name;
    const char* verdictKey; // the first line
    const char* reason;     // a second line (empty: none)
    bool loadWarning;       // raised by the title bar's load warning (a kind-2 line)
};
const NoticeRow kNotices[] = {
    {"restore", TEXT_KEY("Main.System config is restore failed."),
     "The backup names a storage folder that cannot be made: /media/backup/records", false},
    {"queued", TEXT_KEY("PlayBack.Insert to the download list!"), "", false},
    {"download", TEXT_KEY("PlayBack.Download successful!"), "", false},
    {"alarmscheme", TEXT_KEY("EventCfg.Alarm scheme is saved sucessfully."), "", false},
    {"refused", TEXT_KEY("Main.System config is buckup failed."),
     "The folder /opt/zorvik/bin keeps the program's own files: choose a place outside it.", false},
    {"notafile", TEXT_KEY("Main.System config is buckup failed."),
     "/home/operator/SystemConfig.ini is not an ordinary file (it is a device, a pipe or a folder) and is "
     "not replaced: choose another name.",
     false},
    {"cpu", TEXT_KEY("Main.Excessive CPU will cause program exceptions."), "", true},
};
const int kTabCounts[] = {1, 4, 12};

QRect GlobalRect(const QWidget* w)
{
    return QRect(w->mapToGlobal(QPoint(0, 0)), w->size());
}

QImage GrabWholeScreen()
{
    return QGuiApplication::primaryScreen()->grabWindow(0).toImage().convertToFormat(QImage::Format_RGB32);
}

// The share of pixels of r (global) where the screen differs from the widget's own drawing.
double ShareUnlike(const QImage& screen, const QRect& r, const QImage& drawn)
{
    int unlike = 0;
    for (int y = 0; y < r.height(); ++y)
        for (int x = 0; x < r.width(); ++x)
            unlike += Distance(screen.pixel(r.x() + x, r.y() + y), drawn.pixel(x, y)) > 40;
    return double(unlike) / double(r.width() * r.height());
}

} // namespace

class TstNoticeFit : public QObject {
    Q_OBJECT

    std::unique_ptr<LanguageTree> m_tree;
    std::unique_ptr<FatherTabWidget> m_window;
    int m_style = 1;
    QSize m_screen;

    // Shows a notice of the row as its callers do; returns the notice on the screen.
    CHintDialog* Raise(const NoticeRow& row)
    {
        if (row.loadWarning) {
            QMetaObject::invokeMethod(m_window->TitleBar(), "slot_full", Q_ARG(bool, false));
        } else {
            auto* notice = new CHintDialog(m_window.get());
            notice->addHint(Translate(row.verdictKey), 0);
            if (*row.reason)
                notice->addHint(QString::fromUtf8(row.reason), 0);
            notice->myShow();
        }
        if (!QTest::qWaitFor([] { return ShownNotices().size() == 1; }, 5000))
            return nullptr;
        CHintDialog* notice = ShownNotices().first();
        // In the corner it slides in: at rest at once.
        if (notice->slideAnimation()->state() == QAbstractAnimation::Running)
            notice->slideAnimation()->setCurrentTime(notice->slideAnimation()->duration());
        QTest::qWait(200);
        return notice;
    }

private slots:
    void initTestCase()
    {
        // The looks run on a screen of the window's default size or of 1366 x 768 (their own entries of
        // the suite).
        m_screen = QGuiApplication::primaryScreen()->geometry().size();
        if (m_screen != QSize(1024, 768) && m_screen != QSize(1366, 768))
            QSKIP("runs on a 1024x768 or 1366x768 screen (tst_notice_fit_dark, tst_notice_fit_light, ...)");
        m_style = qEnvironmentVariableIntValue("ZORVIK_TEST_SKIN") == 2 ? 2 : 1;
        QGuiApplication::setQuitOnLastWindowClosed(false);
        m_tree =
            std::make_unique<LanguageTree>(m_style, "English", "[Login]\nFirst=false\n[Basic]\nInit=0\n");
        QVERIFY(!m_tree->Repaired());
        QVERIFY(DressApplication());
        m_window = AdminMainWindow(*m_tree);
        m_window->setGeometry(QRect(QPoint(0, 0), m_screen));
        m_window->AddHomeTab();
        // The machine's own load must raise no warning of its own among the notices under test (a
        // busy machine would); the CPU warning's row raises it as the title bar does.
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

    void everyTextReadsWhole_data()
    {
        QTest::addColumn<int>("tabs");
        QTest::addColumn<int>("notice");
        for (int tabs : kTabCounts)
            for (int n = 0; n < int(std::size(kNotices)); ++n)
                QTest::addRow("%d tabs, %s", tabs, kNotices[n].name) << tabs << n;
    }

    void everyTextReadsWhole()
    {
        QFETCH(int, tabs);
        QFETCH(int, notice);
        const NoticeRow& row = kNotices[notice];
        while (m_window->count() < tabs)
            m_window->AddHomeTab();
        QCOMPARE(m_window->count(), tabs);
        QTest::qWait(100);

        CHintDialog* shown = Raise(row);
        QVERIFY(shown);
        const auto done = qScopeGuard([] { CloseShownNotices(); });
        const QImage screen = GrabWholeScreen();
        screen.save(ShotPath(QStringLiteral("notice_%1_%2_%3_%4")
                                 .arg(QLatin1String(m_style == 2 ? "light" : "dark"))
                                 .arg(m_screen.width())
                                 .arg(tabs)
                                 .arg(QLatin1String(row.name))));

        QStringList texts{Translate(row.verdictKey)};
        if (*row.reason)
            texts << QString::fromUtf8(row.reason);
        const QList<QPushButton*> buttons = shown->textButtons();
        QCOMPARE(buttons.size(), texts.size());
        QList<QRect> taken;
        for (int i = 0; i < buttons.size(); ++i) {
            QPushButton* text = buttons[i];
            QCOMPARE(text->text(), texts[i]);
            QVERIFY2(text->isVisible() && text->width() >= text->sizeHint().width(),
                     qPrintable(QStringLiteral("\"%1\" has %2 of the %3 pixels it needs")
                                    .arg(texts[i])
                                    .arg(text->width())
                                    .arg(text->sizeHint().width())));
            const QRect onScreen = GlobalRect(text);
            QVERIFY(QGuiApplication::primaryScreen()->geometry().contains(onScreen));
            QVERIFY(shown->geometry().contains(onScreen));
            const double unlike = ShareUnlike(screen, onScreen, text->grab().toImage());
            QVERIFY2(
                unlike < 0.05,
                qPrintable(QStringLiteral("%1 of the pixels of \"%2\" differ").arg(unlike).arg(texts[i])));
            // Each text stays apart from the others.
            for (const QRect& other : std::as_const(taken))
                QVERIFY(!other.intersects(onScreen));
            taken << onScreen;
        }

        if (shown->inStrip()) {
            CTitleBar* bar = m_window->TitleBar();
            for (TitleButton b : {kBtnNewTab, kBtnTabList, kBtnLoad, kBtnSetting, kBtnUser, kBtnAlarmCount,
                                  kBtnAlarmSound, kBtnClose, kBtnMax, kBtnMin}) {
                const QRect r = bar->Layout().ButtonRect(b);
                if (!r.isEmpty())
                    QVERIFY2(!shown->geometry().intersects(QRect(bar->mapToGlobal(r.topLeft()), r.size())),
                             qPrintable(QStringLiteral("the notice covers title button %1").arg(int(b))));
            }
            QTabBar* tabBar = m_window->tabBar();
            for (int t = 0; t < tabBar->count(); ++t)
                if (tabBar->isTabVisible(t) && !tabBar->tabRect(t).isEmpty())
                    QVERIFY(!shown->geometry().intersects(
                        QRect(tabBar->mapToGlobal(tabBar->tabRect(t).topLeft()), tabBar->tabRect(t).size())));
        }
    }

    // The e-map viewer over the title strip: the warning does not rest in the strip under it.
    void aWindowOverTheStripSendsTheNoticeToTheCorner()
    {
        while (m_window->count() > 1)
            emit m_window->tabCloseRequested(m_window->count() - 1);
        CEMapDlg* viewer = m_window->EmapDialog();
        QVERIFY(viewer);
        // Without the viewer a short notice rests in the strip ...
        CHintDialog* shown = Raise(kNotices[2]);
        QVERIFY(shown);
        QVERIFY(shown->inStrip());
        CloseShownNotices();
        // ... with the viewer over it, not.
        viewer->move(0, 0);
        viewer->show();
        QVERIFY(QTest::qWaitForWindowExposed(viewer, kScreenWaitMs));
        const auto hide = qScopeGuard([viewer] { viewer->hide(); });
        shown = Raise(kNotices[2]);
        QVERIFY(shown);
        const auto done = qScopeGuard([] { CloseShownNotices(); });
        GrabWholeScreen().save(ShotPath(
            QStringLiteral("notice_%1_over_viewer").arg(QLatin1String(m_style == 2 ? "light" : "dark"))));
        QVERIFY(!shown->inStrip());
        QCOMPARE(shown->textButtons().first()->text(), Translate(kNotices[2].verdictKey));
    }
};

QTEST_MAIN(TstNoticeFit)
#include "tst_notice_fit.moc"
