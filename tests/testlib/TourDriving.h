#pragma once
// A tour as the operator builds and watches it: a task filled in the task edit dialog (name, times,
// the cameras of a set dropped from the dialog's device tree on its panes), and the live page's panes
// read while the tour runs: the channel each pane plays as tour video, whether a set is up or idle,
// and what the screen shows on the panes of the set that is up and of the one that is not.
// Header-only; for tests that link the plans pages and the live page. GUI thread.
#include <QPushButton>
#include <functional>

#include "CAppContext.h"
#include "CDeviceTreeWidget.h"
#include "CLoginDeviceTree.h"
#include "CPaneron.h"
#include "CTaskEditDialog.h"
#include "CVideoWidget.h"
#include "DevsimBars.h"
#include "Inner_Msg_t.h"
#include "LivePanes.h"
#include "MyMimeData.h"
#include "QMyLabel.h"
#include "TreeItemDrag.h"
#include "WidgetFinders.h"

// A pane of a task's split and the device channel it shows.
struct PaneChannel {
    int pane;
    int channel;
};

// Fills the open task dialog: name, task and stay times, and the set's cameras of the device dropped
// from the dialog's tree on its panes; then OK. A camera missing from the tree leaves the dialog open.
inline void FillTask(CTaskEditDialog* dialog, int devId, const QString& name, const QList<PaneChannel>& set,
                     int taskSeconds, int staySeconds)
{
    dialog->TaskName()->setText(name);
    dialog->TaskTime()->setText(QString::number(taskSeconds));
    dialog->StayTime()->setText(QString::number(staySeconds));
    CDeviceTreeWidget* tree = dialog->Tree()->treeWidget;
    for (const PaneChannel& p : set) {
        QTreeWidgetItem* item = LoginTreeItem(tree, NodeChannel, devId, p.channel);
        if (!item)
            return;
        const std::unique_ptr<MyMimeData> drag(NewTreeItemDragData(tree, item, tree->dragTag));
        dialog->Paneron()->GetVideoWidget(p.pane)->GetSurfaceLabel()->HandleDrop(drag.get(), true);
    }
    dialog->findChild<QPushButton*>(QStringLiteral("btnOk"))->click();
}

// The live panes of page 0 of one device as a tour shows them.
class TourPanes {
public:
    // surface gives the screen widget of a pane of the live page.
    TourPanes(int devId, std::function<QWidget*(int pane)> surface)
        : m_devId(devId), m_surface(std::move(surface))
    {
    }

    // The channel a pane plays as tour video, -1 when it is idle or plays something else.
    int TourChannel(int pane) const
    {
        const auto lock = CAppContext::LockWndStates();
        const CPlayWndInfo* w = CAppContext::GetInstance()->GetLiveWndState(0, pane);
        if (!w || w->nState != 1 || w->nWndKind != WND_KIND_TOUR || w->lDevID != m_devId)
            return -1;
        return w->nChannel;
    }
    bool SetUp(const QList<PaneChannel>& set) const
    {
        for (const PaneChannel& p : set)
            if (TourChannel(p.pane) != p.channel)
                return false;
        return true;
    }
    bool Idle(const QList<PaneChannel>& set) const
    {
        for (const PaneChannel& p : set)
            if (TourChannel(p.pane) != -1)
                return false;
        return true;
    }
    // PixelFault looked at again until it finds nothing, for at most ms (a picture can stand still
    // for longer than one look of 0.7 s on a loaded machine); before, when given, runs ahead of each
    // look. The last fault, empty when the panes showed as they should.
    QString WaitShown(const QList<PaneChannel>& shown, const QList<PaneChannel>& empty, int ms,
                      const std::function<void()>& before = {}) const
    {
        QString fault;
        (void)QTest::qWaitFor(
            [&] {
                if (before)
                    before();
                fault = PixelFault(shown, empty);
                return fault.isEmpty();
            },
            ms);
        return fault;
    }
    // Each pane of the set shown plays changing video of devsim; each pane of the other shows the
    // still, plain pane. Empty when so, else the first pane that is not.
    QString PixelFault(const QList<PaneChannel>& shown, const QList<PaneChannel>& empty) const
    {
        for (const PaneChannel& p : shown) {
            const QImage grab = GrabScreenOf(m_surface(p.pane));
            if (!ShowsChangingVideo(m_surface(p.pane)) || DevsimBarsSeen(grab, grab.height() / 2) < 5)
                return QStringLiteral("pane %1 shows no video of devsim").arg(p.pane);
        }
        for (const PaneChannel& p : empty) {
            // The empty pane's still background: no moving picture, none of devsim's colour bars.
            const QImage grab = GrabScreenOf(m_surface(p.pane));
            const int bars = DevsimBarsSeen(grab, grab.height() / 2);
            if (ShowsChangingVideo(m_surface(p.pane)) || bars > 2)
                return QStringLiteral("pane %1 is not empty (%2 bars)").arg(p.pane).arg(bars);
        }
        return QString();
    }

private:
    int m_devId;
    std::function<QWidget*(int pane)> m_surface;
};
