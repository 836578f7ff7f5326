#pragma once
// How CPaneron makes and drives its tool bars: the live tool bar (live and tour kinds) and the playback
// tool bar. CPaneron knows them only through these calls, so the bars' own classes stay behind this
// one file: Create* builds a bar as a child of the window and connects its signals to the window's
// slots; the other calls forward to the bar and do nothing for a null bar.
//
// Threads: GUI thread.
#include "PaneronTypes.h"

class CPaneron;
class QWidget;

class PaneronToolBars {
public:
    // The live tool bar (tourForm: its tour form), connected to the window; never null.
    static QWidget* CreateMonitorBar(CPaneron* window, bool tourForm);
    // The playback tool bar, connected to the window; never null.
    static QWidget* CreatePlaybackBar(CPaneron* window);
    // The playback tool bar's fixed height.
    static int PlaybackBarHeight();

    static void SetShowWndNo(QWidget* monitorBar, int count);
    static void AddWidget(QWidget* monitorBar, QWidget* w);
    static void InsertWidget(QWidget* monitorBar, int index, QWidget* w);

    static void SetToolBtnEnable(QWidget* playbackBar, bool enable, bool audio);
    static void SetWndBtnState(QWidget* playbackBar, Btn_type_EX button, int state);
    static void SetProgressValue(QWidget* playbackBar, int value);
    static void SetVoiceValue(QWidget* playbackBar, int value);
    static void ChangePlaybackViewType(QWidget* playbackBar, PlaybackViewType type);
    static void GetSelectedTime(QWidget* playbackBar, short& h1, short& m1, short& s1, short& h2, short& m2,
                                short& s2);
    static void SetTimerSliderPose(QWidget* playbackBar, short& h, short& m, short& s);
    static void SetTimerPeriod(QWidget* playbackBar, unsigned* colours);
};
