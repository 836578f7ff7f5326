/*
 * Builds and drives the playback tool bar: SetupUi creates the widgets into m_ui, then the
 * constructor sets their behaviour and routes every button click into OnWndBtnClicked, which turns
 * the sender into one wndBtnClicked code or wndfullScreen. The owner pushes state back in through
 * SetToolBtnEnable, SetWndBtnState, SetProgressValue and the time line forwarders. m_sliderPressed
 * is shared by the progress slider's press and release slots and by SetProgressValue, so outside
 * progress updates do not fight a drag. Hover tips for most play buttons come from eventFilter and
 * ToolTipFor, built afresh on each Enter so the play/pause and speed texts stay current.
 */
#include "CPlaybackToolBar.h"

#include "CLinSliderWidget.h"
#include "CPictureIcon.h"
#include "CPlaybackSliderWidget.h"
#include "CVideoPicButton.h"
#include "LibrarySettings.h"
#include "TextKey.h"
#include "TimeLineScale.h"

#include <QCursor>
#include <QEvent>
#include <QHBoxLayout>
#include <QSlider>
#include <QToolTip>
#include <QVBoxLayout>
#include <vector>

namespace {

// Creates a square button of the given type with an object name and no caption, so the skin
// picture alone shows; the parent owns it.
template <class Button> Button* MakeButton(QWidget* parent, const char* name, int size)
{
    auto* b = new Button(parent);
    b->setObjectName(QLatin1String(name));
    b->setFixedSize(size, size);
    b->setText(QString());
    return b;
}

} // namespace

CPlaybackToolBar::CPlaybackToolBar(QWidget* parent) : QFrame(parent)
{
    // SetupUi must run first, because every m_ui pointer used below is null until it has.
    SetupUi();
    m_sliderPressed = false;
    setStyleSheet(LibrarySettings::instance()->styleSheet(QStringLiteral("playbacksheet.qss")));

    // None of these take keyboard focus, so a click leaves focus where it was.
    for (QWidget* w : std::initializer_list<QWidget*>{
             m_ui.m_downloadBtn, m_ui.m_playBtn, m_ui.m_stopBtn, m_ui.m_quickBtn, m_ui.m_slowBtn,
             m_ui.m_openBtn, m_ui.m_saveBtn, m_ui.m_audioSlider, m_ui.m_audioBtn, m_ui.m_screenshotBtn,
             m_ui.m_typeBtn, m_ui.m_btn4, m_ui.m_btn8})
        w->setFocusPolicy(Qt::NoFocus);
    m_ui.m_downloadBtn->setToolTip(LangText(QStringLiteral("Paneron.download")));
    m_ui.m_playBtn->setCheckable(true);
    m_ui.m_saveBtn->setCheckable(true);
    m_ui.m_typeBtn->LoadImages(QStringLiteral("Paneron_Switch_bar"), true, QStringLiteral("PicSetting.Conf"));
    // Hidden from the start, so the view switch branch in OnWndBtnClicked is reached only once
    // something shows this button.
    m_ui.m_typeBtn->hide();
    m_ui.m_audioBtn->setCheckable(true);

    m_ui.m_audioSlider->setMaximum(100);
    m_ui.m_audioSlider->setMinimum(0);
    m_ui.m_audioSlider->setSingleStep(1);
    // setRange comes last and wins, so the volume runs from 1 to 10, not from 0 to 100.
    m_ui.m_audioSlider->setRange(1, 10);
    // The file progress runs from 0 to 1000, the scale that SetProgressValue takes and
    // playposeChanged reports.
    m_ui.m_fileTypeWidget->setRange(0, 1000);
    // With tracking off, valueChanged, and so voiceChanged, fires when the handle is released
    // rather than at each step of a drag.
    m_ui.m_audioSlider->setTracking(false);

    // These buttons get their hover tips from eventFilter; the download and full screen buttons
    // carry fixed Qt tool tips instead, and the sound and split buttons have none.
    for (QWidget* w : std::initializer_list<QWidget*>{m_ui.m_quickBtn, m_ui.m_slowBtn, m_ui.m_playBtn,
                                                      m_ui.m_stopBtn, m_ui.m_openBtn, m_ui.m_screenshotBtn,
                                                      m_ui.m_saveBtn, m_ui.m_typeBtn})
        w->installEventFilter(this);
    m_ui.btnPVplayer->setToolTip(LangText(QStringLiteral("Paneron.full Screen")));

    for (QAbstractButton* b : std::initializer_list<QAbstractButton*>{
             m_ui.m_playBtn, m_ui.m_stopBtn, m_ui.m_quickBtn, m_ui.m_slowBtn, m_ui.m_saveBtn, m_ui.m_openBtn,
             m_ui.m_audioBtn, m_ui.m_typeBtn, m_ui.m_btn1, m_ui.m_btn4, m_ui.m_btn6, m_ui.m_btn8, m_ui.m_btn9,
             m_ui.m_screenshotBtn, m_ui.btnPVplayer, m_ui.m_downloadBtn})
        connect(b, &QAbstractButton::clicked, this, &CPlaybackToolBar::OnWndBtnClicked);
    // Each volume change both reports the volume and refreshes the slider's tool tip to the new
    // number.
    connect(m_ui.m_audioSlider, &QSlider::valueChanged, this, &CPlaybackToolBar::voiceChanged);
    connect(m_ui.m_audioSlider, &QSlider::valueChanged, this, &CPlaybackToolBar::StepValueChanged);
    // Pressing the progress slider sets m_sliderPressed, and releasing clears it and reports the
    // position; the time line's signals pass straight through as the bar's own.
    connect(m_ui.m_fileTypeWidget, &CLinSliderWidget::sliderReleased, this,
            &CPlaybackToolBar::slot_onBtnRelease);
    connect(m_ui.m_fileTypeWidget, &CLinSliderWidget::sliderPressed, this,
            &CPlaybackToolBar::slot_sliderPresed);
    connect(m_ui.m_timerTypeWidget, &CPlaybackSliderWidget::sig_SliderMoved, this,
            &CPlaybackToolBar::sig_TimerSliderMoved);
    connect(m_ui.m_timerTypeWidget, &CPlaybackSliderWidget::sig_SliderDbClicked, this,
            &CPlaybackToolBar::sig_TimerSliderDbClicked);

    // Starts in the time line view, with the 24-hour slider shown and the file progress slider
    // hidden.
    ChangePlaybackViewType(1);
}

void CPlaybackToolBar::SetupUi()
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("CPlaybackToolBar"));
    setWindowTitle(QStringLiteral("CPlaybackToolBar"));
    // Both progress widgets are 50 high, but only one is visible at a time, so of the fixed 90 the
    // button row gets the remaining 40.
    resize(850, kHeight);
    setFixedHeight(kHeight);

    m_ui.verticalLayout = new QVBoxLayout(this);
    m_ui.verticalLayout->setSpacing(0);
    m_ui.verticalLayout->setContentsMargins(0, 0, 0, 0);

    m_ui.m_fileTypeWidget = new CLinSliderWidget(this);
    m_ui.m_fileTypeWidget->setObjectName(QStringLiteral("m_fileTypeWidget"));
    m_ui.m_fileTypeWidget->setFixedHeight(50);
    m_ui.fileTypeLayout = new QVBoxLayout(m_ui.m_fileTypeWidget);
    m_ui.fileTypeLayout->setSpacing(0);
    m_ui.fileTypeLayout->setContentsMargins(0, 0, 0, 0);
    m_ui.m_timerTypeWidget = new CPlaybackSliderWidget(this);
    m_ui.m_timerTypeWidget->setObjectName(QStringLiteral("m_timerTypeWidget"));
    m_ui.m_timerTypeWidget->setFixedHeight(50);
    m_ui.widget_2 = new QWidget(this);
    m_ui.widget_2->setObjectName(QStringLiteral("widget_2"));
    m_ui.verticalLayout->addWidget(m_ui.m_fileTypeWidget);
    m_ui.verticalLayout->addWidget(m_ui.m_timerTypeWidget);
    m_ui.verticalLayout->addWidget(m_ui.widget_2);

    // From left to right the row holds the left group, an expanding spacer, the play group, the
    // sound group and the type switch, a second spacer, and the split and full screen buttons at
    // the far end; the two spacers share the free width.
    QWidget* row = m_ui.widget_2;
    m_ui.buttonRow = new QHBoxLayout(row);
    m_ui.buttonRow->setSpacing(9);
    m_ui.buttonRow->setContentsMargins(0, 0, 10, 10);

    m_ui.leftGroup = new QHBoxLayout();
    m_ui.leftGroup->setSpacing(3);
    m_ui.leftGroup->setContentsMargins(10, 0, 0, 0);
    m_ui.m_downloadBtn = MakeButton<CVideoPicButton>(row, "m_downloadBtn", 16);
    m_ui.m_openBtn = MakeButton<CVideoPicButton>(row, "m_openBtn", 16);
    m_ui.m_screenshotBtn = MakeButton<CVideoPicButton>(row, "m_screenshotBtn", 16);
    m_ui.m_saveBtn = MakeButton<CVideoPicButton>(row, "m_saveBtn", 16);
    for (QWidget* w : {static_cast<QWidget*>(m_ui.m_downloadBtn), static_cast<QWidget*>(m_ui.m_openBtn),
                       static_cast<QWidget*>(m_ui.m_screenshotBtn), static_cast<QWidget*>(m_ui.m_saveBtn)})
        m_ui.leftGroup->addWidget(w);

    m_ui.middleGroup = new QHBoxLayout();
    m_ui.middleGroup->setSpacing(9);
    m_ui.m_slowBtn = MakeButton<CVideoPicButton>(row, "m_slowBtn", 24);
    m_ui.m_playBtn = MakeButton<CVideoPicButton>(row, "m_playBtn", 30);
    m_ui.m_stopBtn = MakeButton<CVideoPicButton>(row, "m_stopBtn", 24);
    m_ui.m_quickBtn = MakeButton<CVideoPicButton>(row, "m_quickBtn", 24);
    for (QWidget* w : {static_cast<QWidget*>(m_ui.m_slowBtn), static_cast<QWidget*>(m_ui.m_playBtn),
                       static_cast<QWidget*>(m_ui.m_stopBtn), static_cast<QWidget*>(m_ui.m_quickBtn)})
        m_ui.middleGroup->addWidget(w);

    m_ui.soundGroup = new QHBoxLayout();
    m_ui.soundGroup->setSpacing(3);
    m_ui.m_audioBtn = MakeButton<CPictureIcon>(row, "m_audioBtn", 18);
    m_ui.m_audioSlider = new QSlider(Qt::Horizontal, row);
    m_ui.m_audioSlider->setObjectName(QStringLiteral("m_audioSlider"));
    m_ui.m_audioSlider->setFixedWidth(100);
    m_ui.m_audioSlider->setMaximumHeight(27);
    m_ui.soundGroup->addWidget(m_ui.m_audioBtn);
    m_ui.soundGroup->addWidget(m_ui.m_audioSlider);

    m_ui.m_typeBtn = new CVideoPicButton(row);
    m_ui.m_typeBtn->setObjectName(QStringLiteral("m_typeBtn"));
    m_ui.m_typeBtn->setMinimumSize(27, 27);
    m_ui.m_typeBtn->setMaximumHeight(27);

    m_ui.m_btn1 = MakeButton<QToolButton>(row, "m_btn1", 18);
    m_ui.m_btn4 = MakeButton<CVideoPicButton>(row, "m_btn4", 18);
    m_ui.m_btn6 = MakeButton<QToolButton>(row, "m_btn6", 18);
    m_ui.m_btn8 = MakeButton<CVideoPicButton>(row, "m_btn8", 18);
    m_ui.m_btn9 = MakeButton<QToolButton>(row, "m_btn9", 18);
    m_ui.btnPVplayer = MakeButton<QToolButton>(row, "btnPVplayer", 18);

    m_ui.spacer1 = new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum);
    m_ui.spacer2 = new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum);
    m_ui.buttonRow->addLayout(m_ui.leftGroup);
    m_ui.buttonRow->addItem(m_ui.spacer1);
    m_ui.buttonRow->addLayout(m_ui.middleGroup);
    m_ui.buttonRow->addLayout(m_ui.soundGroup);
    m_ui.buttonRow->addWidget(m_ui.m_typeBtn);
    m_ui.buttonRow->addItem(m_ui.spacer2);
    for (QWidget* w : {static_cast<QWidget*>(m_ui.m_btn1), static_cast<QWidget*>(m_ui.m_btn4),
                       static_cast<QWidget*>(m_ui.m_btn6), static_cast<QWidget*>(m_ui.m_btn8),
                       static_cast<QWidget*>(m_ui.m_btn9), static_cast<QWidget*>(m_ui.btnPVplayer)})
        m_ui.buttonRow->addWidget(w);
}

void CPlaybackToolBar::SetSpeedTextSource(std::function<QString()> source)
{
    // The source is called on each hover of the fast or slow button, so the tip shows the speed at
    // that moment.
    m_speedText = std::move(source);
}

void CPlaybackToolBar::OnWndBtnClicked()
{
    // The clicked button is found through sender(); a direct call with no sender does nothing.
    QObject* s = sender();
    if (!s)
        return;
    if (s == m_ui.btnPVplayer) {
        emit wndfullScreen();
        return;
    }
    if (s == m_ui.m_typeBtn) {
        // Toggles between 0 (file progress) and 1 (time line) before telling the owner, so a
        // receiver already reads the new viewType().
        ChangePlaybackViewType(m_viewType == 0 ? 1 : 0);
        emit wndBtnClicked(BTN_VIEW_TYPE);
        return;
    }
    // Each remaining button maps to exactly one code; a sender not in the table emits nothing.
    const std::pair<QObject*, Btn_type_EX> table[] = {
        {m_ui.m_downloadBtn, BTN_DOWNLOAD},   {m_ui.m_openBtn, BTN_OPEN_FILE},
        {m_ui.m_screenshotBtn, BTN_SNAPSHOT}, {m_ui.m_saveBtn, BTN_LOCAL_RECORD},
        {m_ui.m_slowBtn, BTN_SLOW},           {m_ui.m_playBtn, BTN_PLAY_PAUSE},
        {m_ui.m_stopBtn, BTN_STOP},           {m_ui.m_quickBtn, BTN_FAST},
        {m_ui.m_audioBtn, BTN_AUDIO},         {m_ui.m_btn1, BTN_SPLIT_1},
        {m_ui.m_btn4, BTN_SPLIT_4},           {m_ui.m_btn6, BTN_SPLIT_6},
        {m_ui.m_btn8, BTN_SPLIT_8},           {m_ui.m_btn9, BTN_SPLIT_9}};
    for (const auto& [button, type] : table) {
        if (s == button) {
            emit wndBtnClicked(type);
            return;
        }
    }
}

void CPlaybackToolBar::StepValueChanged(int)
{
    // Shows the slider's current volume as its tool tip, for example "7" after moving it to 7.
    m_ui.m_audioSlider->setToolTip(QString::number(m_ui.m_audioSlider->value()));
}

void CPlaybackToolBar::slot_onBtnRelease()
{
    // Cleared before the emit, so a SetProgressValue call made by a receiver of playposeChanged
    // already moves the slider.
    m_sliderPressed = false;
    emit playposeChanged(m_ui.m_fileTypeWidget->value());
}

void CPlaybackToolBar::slot_sliderPresed()
{
    // From here until the release, SetProgressValue leaves the slider alone.
    m_sliderPressed = true;
}

QString CPlaybackToolBar::ToolTipFor(QObject* b) const
{
    // Fetched on every lookup, although only the fast and slow tips use it.
    const QString speed = m_speedText ? m_speedText() : QString();
    if (b == m_ui.m_quickBtn)
        return LangText(QStringLiteral("Paneron.Quick")) + speed;
    if (b == m_ui.m_slowBtn)
        return LangText(QStringLiteral("Paneron.Slow")) + speed;
    if (b == m_ui.m_stopBtn)
        return LangText(QStringLiteral("Paneron.Stop"));
    if (b == m_ui.m_screenshotBtn)
        return LangText(QStringLiteral("Paneron.Snap"));
    if (b == m_ui.m_saveBtn)
        return LangText(QStringLiteral("Paneron.Record"));
    if (b == m_ui.m_openBtn)
        return LangText(QStringLiteral("Paneron.Open"));
    if (b == m_ui.m_typeBtn)
        return LangText(QStringLiteral("Paneron.Switch Bar"));
    // Checked shows the pause text and unchecked the play text, so the tip follows the button's
    // current state.
    if (b == m_ui.m_playBtn)
        return LangText(QLatin1String(m_ui.m_playBtn->isChecked() ? TEXT_KEY("Paneron.Pause")
                                                                  : TEXT_KEY("Paneron.Play")));
    // Any other object gets an empty tip, which eventFilter does not show.
    return QString();
}

bool CPlaybackToolBar::eventFilter(QObject* watched, QEvent* event)
{
    // Enter shows the tip at the cursor at once, and Leave hides whatever tip is showing.
    if (event->type() == QEvent::Enter) {
        const QString tip = ToolTipFor(watched);
        if (!tip.isEmpty())
            QToolTip::showText(QCursor::pos(), tip, qobject_cast<QWidget*>(watched));
    } else if (event->type() == QEvent::Leave) {
        QToolTip::hideText();
    }
    // The event is handed to the base filter rather than consumed, so the button still gets its
    // own enter and leave handling.
    return QFrame::eventFilter(watched, event);
}

void CPlaybackToolBar::SetToolBtnEnable(bool enable, bool audio)
{
    // Disabling resets the display: play and record are unchecked, progress is set to 0, the time
    // line thumb goes to 00:00:00 and the whole day is painted in the no-record colour. Enabling
    // restores none of this.
    if (!enable) {
        m_ui.m_saveBtn->setChecked(false);
        m_ui.m_playBtn->setChecked(false);
        m_ui.m_fileTypeWidget->setValue(0);
        // One zero serves as the hour, the minute and the second alike.
        short zero = 0;
        SetTimerSliderPose(&zero, &zero, &zero);
        // kDaySeconds entries, one per second, all in the same colour; the vector lives until the
        // end of this block, through the call that reads it.
        const std::vector<unsigned> grey(TimeLineScale::kDaySeconds, TimeLineScale::kNoRecordColour);
        SetTimerPeriod(grey.data());
    }
    // Audio off also unchecks the sound button through SetWndBtnState.
    if (!audio)
        SetWndBtnState(BTN_AUDIO, 0);
    for (CVideoPicButton* b :
         {m_ui.m_playBtn, m_ui.m_stopBtn, m_ui.m_quickBtn, m_ui.m_slowBtn, m_ui.m_saveBtn})
        b->SetEnabledState(enable);
    // The sound button and slider follow audio alone, so they can be on while the play controls
    // are off.
    m_ui.m_audioBtn->setEnabled(audio);
    m_ui.m_audioSlider->setEnabled(audio);
    m_ui.m_fileTypeWidget->setEnabled(enable);
    m_ui.m_screenshotBtn->SetEnabledState(enable);
}

void CPlaybackToolBar::SetWndBtnState(int type, int state)
{
    // Only the record, sound and play codes change anything; sound and play accept only 0 or 1, so
    // state 2 for play, for example, is ignored.
    if (type == BTN_LOCAL_RECORD) {
        // State -1 disables the record button without touching its check; any other value sets the
        // check, so 2 checks it just as 1 does.
        if (state == -1)
            m_ui.m_saveBtn->SetEnabledState(false);
        else
            m_ui.m_saveBtn->setChecked(state != 0);
    } else if ((type == BTN_AUDIO || type == BTN_PLAY_PAUSE) && (state == 0 || state == 1)) {
        (type == BTN_AUDIO ? static_cast<QToolButton*>(m_ui.m_audioBtn) : m_ui.m_playBtn)
            ->setChecked(state != 0);
    }
}

void CPlaybackToolBar::SetProgressValue(int value)
{
    // While the user holds the progress slider, updates are dropped so the handle stays under the
    // mouse; the release then reports the chosen position.
    if (!m_sliderPressed)
        m_ui.m_fileTypeWidget->setValue(value);
}

void CPlaybackToolBar::SetVoiceValue(int value)
{
    // Goes through setValue, so a changed value also emits valueChanged and with it voiceChanged.
    m_ui.m_audioSlider->setValue(value);
}

void CPlaybackToolBar::ChangePlaybackViewType(int type)
{
    // Stored so OnWndBtnClicked can toggle it. A type such as 2 shows the file slider; the switch
    // then sets 0, still the file view, and only the next press reaches 1.
    m_viewType = type;
    m_ui.m_fileTypeWidget->setVisible(type != 1);
    m_ui.m_timerTypeWidget->setVisible(type == 1);
}

void CPlaybackToolBar::GetSelectedTime(short* hour, short* minute, short* second, short* endHour,
                                       short* endMinute, short* endSecond) const
{
    m_ui.m_timerTypeWidget->GetSelectedTime(hour, minute, second, endHour, endMinute, endSecond);
}

void CPlaybackToolBar::SetTimerSliderPose(short* hour, short* minute, short* second)
{
    m_ui.m_timerTypeWidget->SetTimerSliderPose(hour, minute, second);
}

void CPlaybackToolBar::SetTimerPeriod(const unsigned* colours)
{
    // colours must hold one entry per second of a whole day, as SetToolBtnEnable passes.
    m_ui.m_timerTypeWidget->SetTimerPeriod(colours);
}
