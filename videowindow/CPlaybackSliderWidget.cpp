/*
 * Builds the playback time line: an outer frame holding a visible area with a fixed-height
 * CTimerSlider scale spanning one day in seconds. The widget keeps a day-long colour array, which
 * starts with every second in the no-record colour, and pushes it to the scale on each
 * SetTimerPeriod call. Thumb moves and releases from the scale, and SetTimerSliderPose from the
 * program, all pass through UpdateSelectedTime. It splits a second count into the stored hour,
 * minute and second that GetSelectedTime hands out. A release or a double-click on the scale goes
 * on as a signal without arguments.
 */
#include "CPlaybackSliderWidget.h"

#include "CTimerSlider.h"
#include "TimeLineScale.h"

#include <QVBoxLayout>

CPlaybackSliderWidget::CPlaybackSliderWidget(QWidget* parent)
    : QFrame(parent), m_ui(std::make_unique<PlaybackSliderUi>())
{
    setObjectName(QStringLiteral("CPlaybackSliderWidget"));
    setWindowTitle(QStringLiteral("Form"));
    resize(827, 50);
    setMaximumHeight(184);
    m_ui->verticalLayout = new QVBoxLayout(this);
    m_ui->verticalLayout->setSpacing(0);
    m_ui->verticalLayout->setContentsMargins(0, 0, 0, 0);
    m_ui->m_widget = new QWidget(this);
    m_ui->m_widget->setObjectName(QStringLiteral("m_widget"));
    m_ui->verticalLayout_2 = new QVBoxLayout(m_ui->m_widget);
    m_ui->verticalLayout_2->setSpacing(0);
    m_ui->verticalLayout_2->setContentsMargins(0, 0, 0, 0);
    m_ui->m_dayWidget = new CTimerSlider(m_ui->m_widget);
    m_ui->m_dayWidget->setFixedHeight(50);
    m_ui->verticalLayout_2->addWidget(m_ui->m_dayWidget);
    m_ui->verticalLayout->addWidget(m_ui->m_widget);

    m_colours.assign(TimeLineScale::kDaySeconds, TimeLineScale::kNoRecordColour);
    m_ui->m_dayWidget->InitTimeRange(TimeLineScale::kDaySeconds);
    // Passing the member array itself skips the copy in SetTimerPeriod, so this only hands the
    // initial colours to the scale.
    SetTimerPeriod(m_colours.data());

    connect(m_ui->m_dayWidget, &CTimerSlider::sig_SliderMoved, this,
            &CPlaybackSliderWidget::slot_SliderMoved);
    connect(m_ui->m_dayWidget, &CTimerSlider::sig_SliderReleased, this,
            &CPlaybackSliderWidget::slot_SliderReleased);
    connect(m_ui->m_dayWidget, &CTimerSlider::sig_MouseDbCLick, this,
            &CPlaybackSliderWidget::slot_MouseDbClicked);
}

CPlaybackSliderWidget::~CPlaybackSliderWidget() = default;

void CPlaybackSliderWidget::SetTimerPeriod(const unsigned* colours)
{
    if (!colours)
        return;
    if (colours != m_colours.data())
        std::copy(colours, colours + TimeLineScale::kDaySeconds, m_colours.begin());
    m_ui->m_dayWidget->SetPeriodColors(m_colours.data());
}

void CPlaybackSliderWidget::GetSelectedTime(short* hour, short* minute, short* second, short* endHour,
                                            short* endMinute, short* endSecond) const
{
    const auto put = [](short* out, short v) {
        if (out)
            *out = v;
    };
    put(hour, m_hour);
    put(minute, m_minute);
    put(second, m_second);
    put(endHour, 23);
    put(endMinute, 59);
    put(endSecond, 59);
}

void CPlaybackSliderWidget::SetTimerSliderPose(short* hour, short* minute, short* second)
{
    if (!hour || !minute || !second)
        return;
    const int seconds = *hour * 3600 + *minute * 60 + *second;
    // The end point kDaySeconds is accepted. While the user holds the thumb, the program's
    // position updates are dropped so they do not fight the drag.
    if (seconds < 0 || seconds > TimeLineScale::kDaySeconds || m_ui->m_dayWidget->IsThumbPressed())
        return;
    UpdateSelectedTime(m_ui->m_dayWidget, seconds);
    m_ui->m_dayWidget->SetCurrentValue(seconds);
}

void CPlaybackSliderWidget::UpdateSelectedTime(CTimerSlider* from, int value)
{
    // Calls from any other sender are ignored, including a null from qobject_cast when the sender
    // is not a CTimerSlider.
    if (from != m_ui->m_dayWidget)
        return;
    // For example, value 86400 becomes 86399, which gives 23:59:59, and 3725 gives 1:02:05. The
    // scale still receives the unclamped value.
    const int s = value == TimeLineScale::kDaySeconds ? TimeLineScale::kDaySeconds - 1 : value;
    m_hour = short(s / 3600);
    m_minute = short((s % 3600) / 60);
    m_second = short(s % 60);
    m_ui->m_dayWidget->slot_SetCurNum(value);
}

void CPlaybackSliderWidget::slot_SliderMoved(int nNum)
{
    UpdateSelectedTime(qobject_cast<CTimerSlider*>(sender()), nNum);
}

void CPlaybackSliderWidget::slot_SliderReleased(int nNum)
{
    UpdateSelectedTime(qobject_cast<CTimerSlider*>(sender()), nNum);
    emit sig_SliderMoved();
}

void CPlaybackSliderWidget::slot_MouseDbClicked(int)
{
    emit sig_SliderDbClicked();
}

void CPlaybackSliderWidget::resizeEvent(QResizeEvent* event)
{
    QFrame::resizeEvent(event);
}
