#pragma once
// The tool bar along the bottom of a playback split window: a progress row (the file progress slider
// CLinSliderWidget, or the 24-hour time line CPlaybackSliderWidget when playing by time) above a row
// of buttons: download, open, snapshot, record; slow, play/pause, stop, fast; sound with its volume;
// splits 1, 4, 6, 8, 9 and full screen. Clicks leave as wndBtnClicked(Btn_type_EX); the owner mirrors
// the active pane's play state back through the setters. The buttons' look comes from the skin's
// playbacksheet.qss, which addresses them by object name.
//
// GUI thread only. The widgets are Qt children of the bar.
#include "PaneronExport.h"
#include "PaneronTypes.h"

#include <QFrame>
#include <functional>

class CLinSliderWidget;
class CPictureIcon;
class CPlaybackSliderWidget;
class CVideoPicButton;
class QHBoxLayout;
class QSlider;
class QSpacerItem;
class QToolButton;
class QVBoxLayout;

struct PlaybackToolBarUi {
    QVBoxLayout* verticalLayout = nullptr;
    CLinSliderWidget* m_fileTypeWidget = nullptr;
    QVBoxLayout* fileTypeLayout = nullptr;
    CPlaybackSliderWidget* m_timerTypeWidget = nullptr;
    QWidget* widget_2 = nullptr;
    QHBoxLayout* buttonRow = nullptr;
    QHBoxLayout* leftGroup = nullptr;
    CVideoPicButton* m_downloadBtn = nullptr;
    CVideoPicButton* m_openBtn = nullptr;
    CVideoPicButton* m_screenshotBtn = nullptr;
    CVideoPicButton* m_saveBtn = nullptr;
    QSpacerItem* spacer1 = nullptr;
    QHBoxLayout* middleGroup = nullptr;
    CVideoPicButton* m_slowBtn = nullptr;
    CVideoPicButton* m_playBtn = nullptr;
    CVideoPicButton* m_stopBtn = nullptr;
    CVideoPicButton* m_quickBtn = nullptr;
    QHBoxLayout* soundGroup = nullptr;
    CPictureIcon* m_audioBtn = nullptr;
    QSlider* m_audioSlider = nullptr;
    CVideoPicButton* m_typeBtn = nullptr;
    QSpacerItem* spacer2 = nullptr;
    QToolButton* m_btn1 = nullptr;
    CVideoPicButton* m_btn4 = nullptr;
    QToolButton* m_btn6 = nullptr;
    CVideoPicButton* m_btn8 = nullptr;
    QToolButton* m_btn9 = nullptr;
    QToolButton* btnPVplayer = nullptr;
};

class PANERON_EXPORT CPlaybackToolBar : public QFrame {
    Q_OBJECT
public:
    static constexpr int kHeight = 90;

    explicit CPlaybackToolBar(QWidget* parent = nullptr);

    // The play speed text the fast and slow tool tips end with (the split window's GetSpeedInfo);
    // without one the tips carry the caption alone.
    void SetSpeedTextSource(std::function<QString()> source);

    // Enables or disables the play controls; disabled, it also clears play and record, the progress
    // and the time line. audio false also clears and disables the sound controls.
    void SetToolBtnEnable(bool enable, bool audio);
    // type 1 (record): state -1 disables the record button, any other state checks it when not 0;
    // types 4 (audio) and 13 (play): state 0 or 1 sets the checked state; other types nothing.
    void SetWndBtnState(int type, int state);
    // The file progress (0 to 1000), unless the user holds the slider.
    void SetProgressValue(int value);
    void SetVoiceValue(int value);
    // 1 shows the time line, any other value the file progress slider.
    void ChangePlaybackViewType(int type);
    int viewType() const { return m_viewType; }
    void GetSelectedTime(short* hour, short* minute, short* second, short* endHour, short* endMinute,
                         short* endSecond) const;
    void SetTimerSliderPose(short* hour, short* minute, short* second);
    // A day of 86400 per-second colours for the time line.
    void SetTimerPeriod(const unsigned* colours);

    const PlaybackToolBarUi& ui() const { return m_ui; }

signals:
    void playposeChanged(int value);
    void voiceChanged(int value);
    void wndBtnClicked(Btn_type_EX btnType);
    void sig_TimerSliderMoved();
    void sig_TimerSliderDbClicked();
    void wndfullScreen();

public slots:
    void OnWndBtnClicked();
    void StepValueChanged(int value);
    void slot_onBtnRelease();
    void slot_sliderPresed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void SetupUi();
    QString ToolTipFor(QObject* button) const;

    PlaybackToolBarUi m_ui;
    bool m_sliderPressed = false;
    int m_viewType = 1;
    std::function<QString()> m_speedText;
};
