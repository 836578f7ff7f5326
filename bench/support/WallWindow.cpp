/*
 * Builds and shows a CPaneron split window sized so that each label comes out at the requested
 * size, and waits for the window to be exposed. Also provides PanePaints, an event filter that
 * notices, per label, paints of pictures not yet painted by comparing the label's present count
 * with the count it painted last.
 */
#include "WallWindow.h"

#include "CPaneron.h"
#include "LiveRig.h"
#include "QMyLabel.h"

#include <QElapsedTimer>
#include <QEvent>
#include <QWindow>
#include <algorithm>
#include <cstdio>

namespace bench {

std::unique_ptr<CPaneron> ShowWall(int n, QSize pane, std::vector<QMyLabel*>& labels)
{
    // Any count other than 64 gets a 4-by-4 grid.
    const int side = n == 64 ? 8 : 4;
    // Label = pane - 2 (the surface's frame), pane = cell - 1 (the gap).
    const QSize area((pane.width() + 3) * side, (pane.height() + 3) * side);
    auto window = std::make_unique<CPaneron>(nullptr, WND_TYPE_LIVE, n);
    window->resize(area.width(), area.height() + CPaneron::kMonitorBarHeight);
    window->show();
    window->SetShowWndNo(n);
    QElapsedTimer timer;
    timer.start();
    // Events are pumped in 20 ms steps until the window is exposed or 10 s have passed.
    while (!(window->windowHandle() && window->windowHandle()->isExposed()) && timer.elapsed() < 10000)
        RunEvents(20);
    labels.clear();
    for (int i = 0; i < n; ++i)
        labels.push_back(static_cast<QMyLabel*>(static_cast<QWidget*>(window->GetHWND(i))));
    // Only the first label's size is checked against the requested one.
    if (!window->windowHandle() || !window->windowHandle()->isExposed() || labels.front()->size() != pane) {
        std::fprintf(stderr, "the split window did not show %dx%d panes (%dx%d)\n", pane.width(),
                     pane.height(), labels.front()->width(), labels.front()->height());
        labels.clear();
        return nullptr;
    }
    return window;
}

// Only a reference to the caller's vector is kept, so that vector must outlive the watch.
PanePaints::PanePaints(const std::vector<QMyLabel*>& labels) : m_labels(labels)
{
    for (QMyLabel* l : m_labels) {
        // Each pane starts from its present count now, so pictures presented before the watch
        // began are never reported.
        m_shown.push_back(l->PresentCount());
        l->installEventFilter(this);
    }
}

PanePaints::~PanePaints()
{
    for (QMyLabel* l : m_labels)
        l->removeEventFilter(this);
}

bool PanePaints::eventFilter(QObject* object, QEvent* event)
{
    // Every path returns false, so the filter only observes and each paint still reaches its
    // label.
    if (event->type() != QEvent::Paint)
        return false;
    const auto it = std::find(m_labels.begin(), m_labels.end(), object);
    if (it == m_labels.end())
        return false;
    const size_t pane = size_t(it - m_labels.begin());
    const quint64 latest = (*it)->PresentCount();
    if (latest <= m_shown[pane])
        return false; // a repaint of a picture already shown
    const quint64 before = m_shown[pane];
    m_shown[pane] = latest;
    // The filter runs before the label handles the paint, so newPicture sees the moment just
    // before the picture is drawn.
    newPicture(pane, *it, latest, before);
    return false;
}

} // namespace bench
