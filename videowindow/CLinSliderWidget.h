#pragma once
// The file progress slider of the playback tool bar: a horizontal QSlider (0 to 1000 in the tool
// bar) over a painted scale of ticks labelled at both ends.
//
// GUI thread only.
#include "PaneronExport.h"

#include <QWidget>

class QSlider;

class PANERON_EXPORT CLinSliderWidget : public QWidget {
    Q_OBJECT
public:
    explicit CLinSliderWidget(QWidget* parent = nullptr);

    int value() const;
    void setValue(int value);
    void setRange(int min, int max);
    void setScale(bool shown, int intervals);
    QSlider* slider() const { return m_slider; }

signals:
    void sliderReleased();
    void sliderPressed();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QSlider* m_slider = nullptr;
    int m_min = 0;
    int m_max = 99;
    bool m_scaleShown = true;
    int m_intervals = 20;
};
