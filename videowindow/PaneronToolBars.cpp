// The tool bars CPaneron shows. Until the live and playback tool bar classes join the library, both
// are plain bars of the right height with a box layout (so the program can add its widgets); the
// forwarding calls have nothing to reach yet.
#include "PaneronToolBars.h"

#include "CPaneron.h"

#include <QFrame>
#include <QHBoxLayout>

namespace {

constexpr int kPlaybackBarHeight = 90;

QWidget* PlainBar(CPaneron* window, const char* name)
{
    auto* bar = new QFrame(window);
    bar->setObjectName(QLatin1String(name));
    auto* layout = new QHBoxLayout(bar);
    layout->setContentsMargins(6, 4, 6, 4);
    layout->addStretch(1);
    return bar;
}

QHBoxLayout* BarLayout(QWidget* bar)
{
    return bar ? qobject_cast<QHBoxLayout*>(bar->layout()) : nullptr;
}

} // namespace

QWidget* PaneronToolBars::CreateMonitorBar(CPaneron* window, bool)
{
    return PlainBar(window, "MonitorToolBar");
}

QWidget* PaneronToolBars::CreatePlaybackBar(CPaneron* window)
{
    QWidget* bar = PlainBar(window, "PlaybackToolBar");
    bar->setFixedHeight(kPlaybackBarHeight);
    return bar;
}

int PaneronToolBars::PlaybackBarHeight()
{
    return kPlaybackBarHeight;
}

void PaneronToolBars::SetShowWndNo(QWidget*, int) {}

void PaneronToolBars::AddWidget(QWidget* monitorBar, QWidget* w)
{
    if (QHBoxLayout* layout = BarLayout(monitorBar))
        layout->insertWidget(qMin(1, layout->count()), w);
}

void PaneronToolBars::InsertWidget(QWidget* monitorBar, int index, QWidget* w)
{
    if (QHBoxLayout* layout = BarLayout(monitorBar))
        layout->insertWidget(qBound(0, index, layout->count()), w);
}

void PaneronToolBars::SetToolBtnEnable(QWidget*, bool, bool) {}
void PaneronToolBars::SetWndBtnState(QWidget*, Btn_type_EX, int) {}
void PaneronToolBars::SetProgressValue(QWidget*, int) {}
void PaneronToolBars::SetVoiceValue(QWidget*, int) {}
void PaneronToolBars::ChangePlaybackViewType(QWidget*, PlaybackViewType) {}
void PaneronToolBars::GetSelectedTime(QWidget*, short&, short&, short&, short&, short&, short&) {}
void PaneronToolBars::SetTimerSliderPose(QWidget*, short&, short&, short&) {}
void PaneronToolBars::SetTimerPeriod(QWidget*, unsigned*) {}
