// The tool bars CPaneron shows: the live tool bar (live and tour kinds) and the playback tool bar,
// made as children of the window and wired to its slots.
#include "PaneronToolBars.h"

#include "CMonitorToolBar.h"
#include "CPaneron.h"
#include "CPlaybackToolBar.h"

namespace {

// qobject_cast yields null for a null pointer or a widget of another class, so each forwarding
// call below does nothing when it is given the wrong bar.
CMonitorToolBar* Monitor(QWidget* bar)
{
    return qobject_cast<CMonitorToolBar*>(bar);
}

// Same check for the playback bar, so a live bar passed here is ignored.
CPlaybackToolBar* Playback(QWidget* bar)
{
    return qobject_cast<CPlaybackToolBar*>(bar);
}

} // namespace

QWidget* PaneronToolBars::CreateMonitorBar(CPaneron* window, bool tourForm)
{
    auto* bar = new CMonitorToolBar(window);
    // The limit is taken from the window's pane count once, when the bar is made; later changes to
    // the count do not reach the bar.
    bar->SetPaneLimit(window->PaneCount());
    // The tour form gains the split menu and loses the live buttons.
    if (tourForm) {
        bar->attachSplitMenu();
        bar->hideLiveButtons();
    }
    // Qt calls slots in the order they were connected, so the window changes page before
    // sig_wndNumberChanged is re-emitted from the same signal.
    QObject::connect(bar, &CMonitorToolBar::changePageNum, window,
                     qOverload<int>(&CPaneron::slot_changePageNo));
    QObject::connect(bar, &CMonitorToolBar::changePageNum, window, &CPaneron::sig_wndNumberChanged);
    // In the tour form, full-screen, button and voice signals are left unconnected, so those bar
    // signals reach nothing.
    if (!tourForm) {
        QObject::connect(bar, &CMonitorToolBar::wndfullScreen, window, &CPaneron::slot_wndfullScreen);
        QObject::connect(bar, &CMonitorToolBar::wndBtnClicked, window,
                         qOverload<Btn_type_EX>(&CPaneron::slot_OnWndBtnClicked));
        QObject::connect(bar, &CMonitorToolBar::voiceChanged, window, &CPaneron::slot_VoiceChanged);
    }
    // qOverload picks the two-int slot_changePageNo, because the name also has an int overload.
    QObject::connect(bar, &CMonitorToolBar::sig_btnWndSwidch, window,
                     qOverload<int, int>(&CPaneron::slot_changePageNo));
    return bar;
}

QWidget* PaneronToolBars::CreatePlaybackBar(CPaneron* window)
{
    auto* bar = new CPlaybackToolBar(window);
    // The lambda reads the window's speed text each time the bar asks, not once here; the bar is a
    // child of the window, so it does not outlive the captured pointer.
    bar->SetSpeedTextSource([window] { return window->GetSpeedInfo(); });
    QObject::connect(bar, &CPlaybackToolBar::wndBtnClicked, window,
                     qOverload<Btn_type_EX>(&CPaneron::slot_OnWndBtnClicked));
    QObject::connect(bar, &CPlaybackToolBar::voiceChanged, window, &CPaneron::slot_VoiceChanged);
    QObject::connect(bar, &CPlaybackToolBar::wndfullScreen, window, &CPaneron::slot_wndfullScreen);
    // The file slider's position goes to slot_SliderMoved, while the time-line slider has its own
    // move and double-click slots.
    QObject::connect(bar, &CPlaybackToolBar::playposeChanged, window, &CPaneron::slot_SliderMoved);
    QObject::connect(bar, &CPlaybackToolBar::sig_TimerSliderMoved, window, &CPaneron::slot_TimerSliderMoved);
    QObject::connect(bar, &CPlaybackToolBar::sig_TimerSliderDbClicked, window,
                     &CPaneron::slot_TimerSliderDbClick);
    return bar;
}

int PaneronToolBars::PlaybackBarHeight()
{
    return CPlaybackToolBar::kHeight;
}

void PaneronToolBars::SetShowWndNo(QWidget* monitorBar, int count)
{
    if (CMonitorToolBar* bar = Monitor(monitorBar))
        bar->SetShowWndNo(count);
}

void PaneronToolBars::AddWidget(QWidget* monitorBar, QWidget* w)
{
    if (CMonitorToolBar* bar = Monitor(monitorBar))
        bar->addToolWidget(w);
}

void PaneronToolBars::InsertWidget(QWidget* monitorBar, int index, QWidget* w)
{
    if (CMonitorToolBar* bar = Monitor(monitorBar))
        bar->insertToolWidget(index, w);
}

void PaneronToolBars::SetToolBtnEnable(QWidget* playbackBar, bool enable, bool audio)
{
    if (CPlaybackToolBar* bar = Playback(playbackBar))
        bar->SetToolBtnEnable(enable, audio);
}

void PaneronToolBars::SetWndBtnState(QWidget* playbackBar, Btn_type_EX button, int state)
{
    if (CPlaybackToolBar* bar = Playback(playbackBar))
        bar->SetWndBtnState(button, state);
}

void PaneronToolBars::SetProgressValue(QWidget* playbackBar, int value)
{
    if (CPlaybackToolBar* bar = Playback(playbackBar))
        bar->SetProgressValue(value);
}

void PaneronToolBars::SetVoiceValue(QWidget* playbackBar, int value)
{
    if (CPlaybackToolBar* bar = Playback(playbackBar))
        bar->SetVoiceValue(value);
}

void PaneronToolBars::ChangePlaybackViewType(QWidget* playbackBar, PlaybackViewType type)
{
    if (CPlaybackToolBar* bar = Playback(playbackBar))
        bar->ChangePlaybackViewType(type);
}

// The reference arguments are passed to the bar as pointers; for a null or wrong bar, all six
// outputs keep the values the caller gave.
void PaneronToolBars::GetSelectedTime(QWidget* playbackBar, short& h1, short& m1, short& s1, short& h2,
                                      short& m2, short& s2)
{
    if (CPlaybackToolBar* bar = Playback(playbackBar))
        bar->GetSelectedTime(&h1, &m1, &s1, &h2, &m2, &s2);
}

// The bar receives the three values by pointer.
void PaneronToolBars::SetTimerSliderPose(QWidget* playbackBar, short& h, short& m, short& s)
{
    if (CPlaybackToolBar* bar = Playback(playbackBar))
        bar->SetTimerSliderPose(&h, &m, &s);
}

// The colour array is passed through unchanged; its length is whatever the bar expects.
void PaneronToolBars::SetTimerPeriod(QWidget* playbackBar, unsigned* colours)
{
    if (CPlaybackToolBar* bar = Playback(playbackBar))
        bar->SetTimerPeriod(colours);
}
