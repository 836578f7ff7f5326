#pragma once
// Picture adjustment of a live window: four sliders (brightness, hue, contrast, saturation, 1 to 128,
// 64 the neutral value). Every slider change is sent at once with the other three values through
// CRealPlayHandle::SetLiveColor, which acts on the active window of the current live page; opening it
// on a live window asks for that window's colours (QueryLiveColor), which come back as the live
// service's sig_setColor and move the sliders without being sent back.
//
// Each live-view page creates one dialog for its page and keeps it; the window menu opens it
// modally. Closing only hides it. GUI thread only.
#include <memory>

#include "CTitleDialog.h"

class QSlider;
class QLabel;
class QPushButton;

class CImageAdjustDialog : public CTitleDialog {
    Q_OBJECT
public:
    static constexpr int kNeutral = 64;

    // page: the live-view page (0..3) the dialog belongs to.
    CImageAdjustDialog(int page, QWidget* parent = nullptr);
    ~CImageAdjustDialog() override;

    // Before the dialog is shown for window (0..74) of its page: a live window is asked for its
    // colours; any other gets every slider at 64, sending nothing.
    void LoadWindowColor(int window);

    int Page() const { return m_page; }

public slots:
    void slot_ColorChanged(int value);
    void slot_ContrastChanged(int value);
    void slot_SaturationChanged(int value);
    void slot_HueChanged(int value);
    void slot_btnResetclick();
    void slot_btnQuitclick();
    void slot_SetColorPose(int nlight, int nContrast, int nsaturation, int nHue);

private:
    void Send(int brightness, int contrast, int saturation, int hue);
    // Puts the four values on the sliders without sending them.
    void ShowColours(int brightness, int contrast, int saturation, int hue);

    QSlider* sldBrightness = nullptr;
    QSlider* sldhue = nullptr;
    QSlider* sldContrast = nullptr;
    QSlider* sldSaturation = nullptr;
    QLabel* labBrightness = nullptr;
    QLabel* labhue = nullptr;
    QLabel* labContrast = nullptr;
    QLabel* labSaturation = nullptr;
    QPushButton* btnReset = nullptr;
    QPushButton* btnQuit = nullptr;
    int m_page = 0;
};
