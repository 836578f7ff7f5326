// The system-load popup and its warning notice over the pages, on a real X server whose screen the main
// window fills (so the screen's corner, where a notice slides in, lies on the window): with the load
// forced high (the popup fed /proc figures of a busy machine), the popup and the "Excessive CPU"
// notice cover no control of the Live View, Playback, Devices, Log, Record Plan and E-Map pages, nor a
// button or tab of the title strip, while the notice rests in the strip (where the strip cannot hold it
// with both its choices it takes the screen's corner, where it rises above the page's buttons but may
// cover a view or a list for its time); the screen under every other
// control looks as before (pixels); the first real click after the warning reaches its control; and
// the notice's close button closes that notice only, its "No longer remind" ends the warnings for the
// rest of the run. Screenshots are saved beside the binary (load_<page>_<skin>_<language>.png).
//
// The skin comes from ZORVIK_TEST_SKIN (2 light, else dark), the language from ZORVIK_TEST_LANGUAGE
// (a language file's name, English by default): the main window's page registry lives as long as
// the process, so each look runs in a process of its own.
#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QLineEdit>
#include <QProcess>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabBar>
#include <QToolButton>
#include <QtTest>
#include <memory>

#include "AdminMainWindow.h"
#include "CAppContext.h"
#include "CDataManager.h"
#include "CHintDialog.h"
#include "CPUandRAM.h"
#include "CTitleBar.h"
#include "FatherTabWidget.h"
#include "RealDrag.h"
#include "ShownNotices.h"
#include "SkinShots.h"
#include "TabType.h"
#include "TestWaits.h"

namespace {

// The controls a person uses: buttons, fields, lists, sliders, item views, tabs, and the panes and time
// line of the video window.
bool IsControl(const QWidget* w)
{
    return qobject_cast<const QAbstractButton*>(w) || qobject_cast<const QComboBox*>(w) ||
           qobject_cast<const QLineEdit*>(w) || qobject_cast<const QAbstractSpinBox*>(w) ||
           qobject_cast<const QAbstractSlider*>(w) || qobject_cast<const QAbstractItemView*>(w) ||
           qobject_cast<const QTabBar*>(w) || w->inherits("CVideoWidget") || w->inherits("CTimerLine");
}

struct Control {
    QString name;
    QRect global;
    bool button = false; // a button or chooser a person clicks (a notice in the corner stands clear)
};

// The shown controls of a window, in global coordinates, cut to what the window shows of them.
QList<Control> ControlsOf(QWidget* window)
{
    QList<Control> out;
    const QRect shown(window->mapToGlobal(QPoint(0, 0)), window->size());
    for (QWidget* w : window->findChildren<QWidget*>()) {
        if (!w->isVisible() || w->isWindow() || w->window() != window || !IsControl(w))
            continue;
        QRect r = QRect(w->mapToGlobal(QPoint(0, 0)), w->size()) & shown;
        // Only what is not clipped away by a scrolling parent counts.
        for (QWidget* p = w->parentWidget(); p && p != window; p = p->parentWidget())
            r &= QRect(p->mapToGlobal(QPoint(0, 0)), p->size());
        if (r.width() > 2 && r.height() > 2)
            out << Control{
                QStringLiteral("%1 (%2)").arg(w->objectName(), QLatin1String(w->metaObject()->className())),
                r, qobject_cast<const QAbstractButton*>(w) || qobject_cast<const QComboBox*>(w)};
    }
    return out;
}

// The share of pixels inside r (global) that differ between two grabs of the whole screen.
double ChangedShare(const QImage& before, const QImage& after, const QRect& r)
{
    int changed = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            changed += Distance(before.pixel(x, y), after.pixel(x, y)) > 24;
    return double(changed) / double(r.width() * r.height());
}

QImage GrabWholeScreen()
{
    return QGuiApplication::primaryScreen()->grabWindow(0).toImage().convertToFormat(QImage::Format_RGB32);
}

// The screen once it has stopped changing: two grabs 100 ms apart alike (a page still laying itself
// out or painting on a busy machine is waited for, not guessed). Bounded by kScreenWaitMs.
QImage SettledScreen()
{
    QImage last = GrabWholeScreen();
    QDeadlineTimer deadline(kScreenWaitMs);
    while (!deadline.hasExpired()) {
        QTest::qWait(100);
        QImage now = GrabWholeScreen();
        if (now == last)
            return now;
        last = std::move(now);
    }
    return last;
}

} // namespace

class TstLoadNotices : public QObject {
    Q_OBJECT

    int m_sample = 0;

    bool ForceWarning(CPUandRAM* popup) { return RaiseLoadWarning(popup, &m_sample); }

private slots:
    void nothingCoversAControl()
    {
        const int style = qEnvironmentVariableIntValue("ZORVIK_TEST_SKIN") == 2 ? 2 : 1;
        const QByteArray language =
            qEnvironmentVariable("ZORVIK_TEST_LANGUAGE", QStringLiteral("English")).toUtf8();
        const SkinRow& skin = kSkins[style == 2 ? 1 : 0];
        QGuiApplication::setQuitOnLastWindowClosed(false);
        LanguageTree tree(style, language, "[Login]\nFirst=false\n[Basic]\nInit=0\n");
        QVERIFY(!tree.Repaired());
        QVERIFY(DressApplication());
        auto window = AdminMainWindow(tree);
        // The window fills the screen: the screen's corner lies on a page.
        window->setGeometry(QGuiApplication::primaryScreen()->availableGeometry());
        window->AddHomeTab();
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get(), kScreenWaitMs));
        auto* popup = window->findChild<CPUandRAM*>();
        QVERIFY(popup);
        // The window's monitor is held (AdminMainWindow): the machine's own load raises no warning,
        // the test feeds the popup every reading.
        CTitleBar* bar = window->TitleBar();
        const QString look =
            QStringLiteral("%1_%2").arg(QLatin1String(skin.name), QString::fromUtf8(language));

        bool clickChecked = false;
        for (tab_type type : {kTabLiveView, kTabPlayback, kTabDevices, kTabLog, kTabRecordPlan, kTabEmap}) {
            QVERIFY(window->OpenTabByType(type) == 1);
            const int page = window->count() - 1;
            window->setCurrentIndex(page);
            // What an earlier step left on the screen goes now rather than at the end of its time.
            for (CHintDialog* earlier : ShownNotices())
                earlier->myClose();
            popup->hide();
            QTRY_VERIFY_WITH_TIMEOUT(ShownNotices().isEmpty() && !popup->isVisible(), kScreenWaitMs);
            const QImage before = SettledScreen(); // the page laid out and painted

            QVERIFY(ForceWarning(popup));
            QTRY_VERIFY(ShownNotices().size() == 1);
            CHintDialog* notice = ShownNotices().first();
            QVERIFY(!notice->isActiveWindow());
            HoldNotice(notice); // at rest at once, and for as long as the checks take
            const QImage after = SettledScreen();
            after.save(ShotPath(QStringLiteral("load_page%1_%2").arg(int(type)).arg(look)));

            QList<Control> controls = ControlsOf(window.get());
            // The title strip's own buttons are painted, not widgets.
            for (TitleButton b : {kBtnNewTab, kBtnTabList, kBtnClose, kBtnMax, kBtnMin, kBtnLoad, kBtnSetting,
                                  kBtnUser, kBtnAlarmCount, kBtnAlarmSound}) {
                const QRect r = bar->Layout().ButtonRect(b);
                if (r.isValid() && !r.isEmpty())
                    controls << Control{QStringLiteral("title button %1").arg(int(b)),
                                        QRect(bar->mapToGlobal(r.topLeft()), r.size())};
            }
            QVERIFY(controls.size() > 10);
            const auto coversNothing = [&](const QRect& cover, const char* what) {
                for (const Control& c : controls)
                    if (c.global.intersects(cover))
                        return QStringLiteral("page %1: the %2 covers %3 at %4,%5 %6x%7")
                            .arg(int(type))
                            .arg(QLatin1String(what), c.name)
                            .arg(c.global.x())
                            .arg(c.global.y())
                            .arg(c.global.width())
                            .arg(c.global.height());
                return QString();
            };
            // In the title strip the notice covers no control. Where the strip cannot hold its verdict
            // and both its choices whole, it takes the screen's corner as every such notice does, and
            // may cover what lies there for its time: its own choices are never left out to fit.
            auto* remind = notice->findChild<QPushButton*>(QStringLiteral("hintRemindButton"));
            QVERIFY(remind && remind->isVisible());
            const QRect cover = notice->frameGeometry();
            if (notice->inStrip()) {
                const QString noticeFault = coversNothing(cover, "notice");
                QVERIFY2(noticeFault.isEmpty(), qPrintable(noticeFault));
            } else {
                QVERIFY(QGuiApplication::primaryScreen()->geometry().contains(cover));
                // In the corner it rises above the page's buttons there (split, full screen, Save).
                for (const Control& c : controls)
                    QVERIFY2(!c.button || !c.global.intersects(cover),
                             qPrintable(QStringLiteral("page %1: the corner notice covers %2")
                                            .arg(int(type))
                                            .arg(c.name)));
            }
            // The load indicator shows the figures the test has just raised: it may change, but
            // nothing may cover it.
            const QRect loadIndicator(bar->mapToGlobal(bar->Layout().ButtonRect(kBtnLoad).topLeft()),
                                      bar->Layout().ButtonRect(kBtnLoad).size());
            QVERIFY(!cover.intersects(loadIndicator));
            for (const Control& c : controls)
                QVERIFY2(
                    c.global == loadIndicator || (!notice->inStrip() && c.global.intersects(cover)) ||
                        ChangedShare(before, after, c.global) < 0.05,
                    qPrintable(QStringLiteral("page %1: %2 looks different").arg(int(type)).arg(c.name)));
            // The notice's words stay readable (shortened at most, whole in the tool tip).
            QVERIFY2(notice->textButtons().first()->text().size() >= 12,
                     qPrintable(notice->textButtons().first()->text()));

            // The operator's click on the indicator opens the popup beside it, in the strip.
            notice->myClose();
            QTest::mouseClick(bar, Qt::LeftButton, {}, bar->Layout().ButtonRect(kBtnLoad).center());
            QTRY_VERIFY(popup->isVisible());
            QTest::qWait(100);
            GrabWholeScreen().save(ShotPath(QStringLiteral("load_popup_page%1_%2").arg(int(type)).arg(look)));
            const QString popupFault = coversNothing(popup->frameGeometry(), "popup");
            QVERIFY2(popupFault.isEmpty(), qPrintable(popupFault));
            popup->hide();

            if (!clickChecked) {
                // The first real click after a warning reaches what it is aimed at: the home tab.
                QVERIFY(ForceWarning(popup));
                QTRY_VERIFY(ShownNotices().size() == 1);
                HoldNotice(ShownNotices().first());
                const QRect home = window->tabBar()->tabRect(0);
                QVERIFY(RealClick(window->tabBar()->mapToGlobal(home.center())));
                QTRY_COMPARE(window->currentIndex(), 0);
                window->setCurrentIndex(page);
                ShownNotices().first()->myClose();
                clickChecked = true;
            }
            emit window->tabCloseRequested(page);
            QTRY_COMPARE(window->count(), 1);
        }

        // A close of the warning closes that one only: the next warning shows again. Its "No longer
        // remind" holds for the rest of the run.
        QVERIFY(ForceWarning(popup));
        QTRY_VERIFY(ShownNotices().size() == 1);
        CHintDialog* warning = ShownNotices().first();
        HoldNotice(warning);
        QToolButton* close = nullptr;
        for (QToolButton* b : warning->findChildren<QToolButton*>(QStringLiteral("close")))
            if (b->isVisible())
                close = b;
        QVERIFY(close);
        QVERIFY(RealClick(close->mapToGlobal(close->rect().center())));
        QTRY_VERIFY(ShownNotices().isEmpty());
        QVERIFY(bar->LoadWarnEnabled());
        QVERIFY(ForceWarning(popup));
        QTRY_VERIFY(ShownNotices().size() == 1);
        warning = ShownNotices().first();
        HoldNotice(warning);
        auto* remind = warning->findChild<QPushButton*>(QStringLiteral("hintRemindButton"));
        QVERIFY(remind && remind->isVisible());
        QVERIFY(RealClick(remind->mapToGlobal(remind->rect().center())));
        QTRY_VERIFY(ShownNotices().isEmpty());
        for (int i = 0; i < 3; ++i)
            QVERIFY(ForceWarning(popup));
        QTest::qWait(200);
        QVERIFY(ShownNotices().isEmpty());
        QVERIFY(!bar->LoadWarnEnabled());
    }
};

QTEST_MAIN(TstLoadNotices)
#include "tst_load_notices.moc"
