#pragma once
// Drives the Playback tab as the operator does in the tests that run the program against devsim: the
// Device pane's channels ticked and a day searched, a row button of the search results, a point of the
// time line, a pane made active; and reads what the playback windows do: their records' state, the
// positions of their plays (from the progress notices) and their changing pictures on the screen.
// Header-only; for tests that link the playback page. GUI thread only; the driver must not outlive
// the page.
#include <QDateTime>
#include <QElapsedTimer>
#include <QList>
#include <QMap>
#include <QPushButton>
#include <QTableWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QtTest>
#include <climits>
#include <functional>
#include <utility>

#include "CAppContext.h"
#include "CPaneron.h"
#include "CPlayBackWidget.h"
#include "CPlayWndInfo.h"
#include "CPlaybackHandle.h"
#include "CPlaybackMenuwnd.h"
#include "CSeachResultsDialog.h"
#include "CTimerLine.h"
#include "CTimerSlider.h"
#include "DefDateTimeEdit.h"
#include "LivePanes.h"
#include "PlaybackService.h"
#include "PlaybackSession.h"
#include "TimeLineScale.h"
#include "WidgetFinders.h"

class PlaybackDriver {
public:
    static constexpr int kChannelItemWaitMs = 10000; // a channel item's arrival after a login
    // device: the logged-in device whose channels the Device pane searches.
    PlaybackDriver(CPlayBackWidget* page, int device) : m_page(page), m_device(device)
    {
        m_progress =
            QObject::connect(PlaybackService::Instance(), &PlaybackService::sig_playbackEvent, page,
                             [this](PlaybackEventNotice n) {
                                 if (n.event == PLAYBACK_EVENT_PROGRESS && n.value != PLAYBACK_PROGRESS_END)
                                     m_positions[n.playNo] = n.value;
                             });
    }
    ~PlaybackDriver() { QObject::disconnect(m_progress); }
    PlaybackDriver(const PlaybackDriver&) = delete;
    PlaybackDriver& operator=(const PlaybackDriver&) = delete;

    CPlayBackWidget* Page() const { return m_page; }
    CPlaybackMenuwnd* Pane() const { return m_page->DevicePane(); }
    CPaneron* Panes() const { return m_page->Paneron(); }
    QWidget* Surface(int wnd) const { return static_cast<QWidget*>(Panes()->GetHWND(wnd)); }
    CTimerSlider* Scale() const { return m_page->findChild<CTimerSlider*>(); }

    // The playback window record's state (0 idle, 3 a local file...) and the number of its play.
    static int State(int wnd)
    {
        const auto lock = CAppContext::LockWndStates();
        return CAppContext::GetInstance()->GetPlaybackWndState(wnd)->nState;
    }
    static int PlayNo(int wnd)
    {
        const auto lock = CAppContext::LockWndStates();
        return CAppContext::GetInstance()->GetPlaybackWndState(wnd)->nPlayID;
    }
    // The last progress value (the second of the play) the window's play reported, 0 before any.
    int Position(int wnd) const { return m_positions.value(PlayNo(wnd)); }

    // Waits (at most ms) until the window plays and its surface shows changing pictures.
    bool PanePlays(int wnd, int ms = 20000) const
    {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < ms) {
            if (State(wnd) != 0 && ShowsChangingVideo(Surface(wnd)))
                return true;
            QTest::qWait(200);
        }
        return false;
    }

    // A click on the window's surface makes it the active one.
    void Activate(int wnd) const
    {
        QTest::mouseClick(Surface(wnd), Qt::LeftButton, {}, QPoint(20, 20));
        QTRY_COMPARE_WITH_TIMEOUT(CAppContext::GetInstance()->nPlaybackWnd.load(), wnd, kScreenWaitMs);
    }

    // The device's channel item of the Device pane's tree, or null.
    QTreeWidgetItem* ChannelItem(int channel) const
    {
        return LoginTreeItem(Pane()->Backtree, NodeChannel, m_device, channel);
    }

    // Ticks exactly the channels in the Device pane's tree, searches the whole day with the Search
    // button and waits until every channel's answer is in (the button comes back).
    bool SearchDay(const QList<int>& channels, const QDate& day) const
    {
        for (QTreeWidgetItemIterator it(Pane()->Backtree); *it; ++it)
            if ((*it)->data(0, ItemRoleKind).toInt() == NodeChannel)
                (*it)->setCheckState(0, Qt::Unchecked);
        for (int ch : channels) {
            // A device that has just logged in gets its channel items when its login notice reaches
            // the page, a turn of the event loop or more after the login table says so.
            QTreeWidgetItem* item = nullptr;
            if (!QTest::qWaitFor([&] { return (item = ChannelItem(ch)) != nullptr; }, kChannelItemWaitMs))
                return false;
            Pane()->Backtree->scrollToItem(item);
            item->setCheckState(0, Qt::Checked);
        }
        Pane()->dateTimeEditStart->getDateTime(QDateTime(day, QTime(0, 0)));
        Pane()->dateTimeEditFinish->getDateTime(QDateTime(day, QTime(23, 59, 59)));
        const int before = Pane()->CurrentQueryNumber();
        QTest::mouseClick(Pane()->btnSearch, Qt::LeftButton);
        return QTest::qWaitFor(
            [&] { return Pane()->CurrentQueryNumber() != before && Pane()->btnSearch->isEnabled(); }, 30000);
    }

    // The row button (btnPlay, btnDownload) of the first result row of the channel that starts in hour h.
    QPushButton* ResultButton(int channel, int hour, const char* name) const
    {
        const std::vector<VG_Record_File_Info>& shown = m_page->Results()->ShownEntries();
        QTableWidget* table = m_page->Results()->tableWidget;
        for (size_t row = 0; row < shown.size(); ++row)
            if (shown[row].byChannel == channel &&
                QDateTime::fromSecsSinceEpoch(shown[row].tStart).time().hour() == hour)
                if (QWidget* cell = table->cellWidget(int(row), CSeachResultsDialog::kColType)) {
                    // The dialog finds a button's row where the button stands: the row is scrolled into
                    // view first, as the operator's would be, so that the click is this row's.
                    table->scrollToItem(table->item(int(row), CSeachResultsDialog::kColId));
                    QCoreApplication::processEvents();
                    return cell->findChild<QPushButton*>(QLatin1String(name));
                }
        return nullptr;
    }

    // The x, on the time line, of a second of the day.
    QPoint LinePoint(int second) const
    {
        CTimerLine* line = Scale()->line();
        const double x = TimeLineScale::xOf(second, line->width(), 86400);
        return QPoint(int(x), line->height() / 2);
    }

    // The searched channels (at least two) played by time in step in windows 0..count-1, from a double
    // click on the time line at the second of the day: the video window splits into `panes`, the
    // handle plays in step, every window shows changing pictures (then shot() runs), and after two
    // seconds of play (by the windows' reports) their positions lie within two seconds of each other. Fails
    // the running test function otherwise.
    void PlayInStep(int count, int panes, int second, const std::function<void()>& shot) const
    {
        QTest::mouseDClick(Scale()->line(), Qt::LeftButton, {}, LinePoint(second));
        QTRY_COMPARE_WITH_TIMEOUT(Panes()->PanesPerPage(), panes, kScreenWaitMs);
        QVERIFY(CPlaybackHandle::GetInstance()->IsSynchronousTimePlay());
        for (int w = 0; w < count; ++w)
            QVERIFY2(PanePlays(w), qPrintable(QStringLiteral("pane %1 shows no changing pictures").arg(w)));
        if (shot)
            shot();
        // Two seconds of play, counted by the windows' own reports, however slowly a busy machine plays.
        QVector<int> from(count);
        for (int w = 0; w < count; ++w)
            from[w] = Position(w);
        const auto played = [&] {
            for (int w = 0; w < count; ++w)
                if (Position(w) <= 0 || Position(w) < from[w] + 2)
                    return false;
            return true;
        };
        QVERIFY2(QTest::qWaitFor(played, kScreenWaitMs), "the windows reported no two seconds of play");
        // Each window reports at most once a second and a busy machine may hold one report back, so the
        // positions are read until they are in step, within a bound; windows out of step never are.
        int low = INT_MAX, high = 0;
        const auto inStep = [&] {
            low = INT_MAX;
            high = 0;
            for (int w = 0; w < count; ++w) {
                low = qMin(low, Position(w));
                high = qMax(high, Position(w));
            }
            return low > 0 && high - low <= 2;
        };
        QVERIFY2(QTest::qWaitFor(inStep, kScreenWaitMs),
                 qPrintable(QStringLiteral("positions %1..%2").arg(low).arg(high)));
    }

    // The tool bar's Stop button stops the plays of windows 0..count-1 and the play in step.
    void StopInStep(int count) const
    {
        QTest::mouseClick(m_page->findChild<QToolButton*>(QStringLiteral("m_stopBtn")), Qt::LeftButton);
        for (int w = 0; w < count; ++w)
            QTRY_COMPARE_WITH_TIMEOUT(State(w), 0, kScreenWaitMs);
        QVERIFY(!CPlaybackHandle::GetInstance()->IsSynchronousTimePlay());
    }

private:
    CPlayBackWidget* m_page;
    int m_device;
    QMap<int, int> m_positions; // play number -> last progress value
    QMetaObject::Connection m_progress;
};
