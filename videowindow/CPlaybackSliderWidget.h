#pragma once
// The 24-hour time line of the playback tool bar: keeps the selected time of day and the day's
// per-second colours, and hosts the zoomable scale (CTimerSlider) inside a visible area. Tells its
// owner when the user released the thumb (sig_SliderMoved) or double-clicked the line
// (sig_SliderDbClicked); the owner reads the time with GetSelectedTime.
//
// GUI thread only. Owns its colour array and its child record.
#include "PaneronExport.h"

#include <QFrame>
#include <memory>
#include <vector>

class CTimerSlider;
class QVBoxLayout;
class QWidget;

struct PlaybackSliderUi {
    QVBoxLayout* verticalLayout = nullptr;
    QWidget* m_widget = nullptr; // the visible area
    QVBoxLayout* verticalLayout_2 = nullptr;
    CTimerSlider* m_dayWidget = nullptr;
};

class PANERON_EXPORT CPlaybackSliderWidget : public QFrame {
    Q_OBJECT
public:
    explicit CPlaybackSliderWidget(QWidget* parent = nullptr);
    ~CPlaybackSliderWidget() override;

    // Copies a day of colours (86400 values, 0xAARRGGBB, alpha ignored) and shows them.
    void SetTimerPeriod(const unsigned* colours);
    // The selection, then its end 23:59:59. Null pointers are skipped.
    void GetSelectedTime(short* hour, short* minute, short* second, short* endHour, short* endMinute,
                         short* endSecond) const;
    // Moves the thumb to the time unless the user holds it; times past 24:00:00 are ignored.
    void SetTimerSliderPose(short* hour, short* minute, short* second);
    // Takes value as the selection when from is this time line's own scale.
    void UpdateSelectedTime(CTimerSlider* from, int value);

    CTimerSlider* scale() const { return m_ui->m_dayWidget; }

signals:
    void sig_SliderMoved();
    void sig_SliderDbClicked();

public slots:
    void slot_SliderMoved(int nNum);
    void slot_SliderReleased(int nNum);
    void slot_MouseDbClicked(int nNum);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    std::unique_ptr<PlaybackSliderUi> m_ui;
    std::vector<unsigned> m_colours;
    short m_hour = 0, m_minute = 0, m_second = 0;
};
