/*
 * Builds the pane title bar: the outer layout wraps an inner widget named TitleWidget that holds
 * the title label, a stretch and six fixed 16-pixel buttons. Each button's click goes through
 * slot_wndBtnClick, which finds which button sent it and forwards its Btn_type_EX to the owning
 * CPaneron. The form setters only hide buttons or add a connection. Button() is the single map
 * from value to button, used by the click path and the checked-state accessors.
 */
#include "CVideoTitleWidget.h"

#include "CPaneron.h"
#include "LibrarySettings.h"
#include "TextKey.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace {
constexpr int kButtonWidth = 16;
} // namespace

CVideoTitleWidget::CVideoTitleWidget(CPaneron* parent) : QWidget(parent), m_paneron(parent)
{
    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* inner = new QWidget(this);
    inner->setObjectName(QStringLiteral("TitleWidget"));
    outer->addWidget(inner);
    setFixedHeight(kHeight);

    m_layout = new QHBoxLayout(inner);
    m_layout->setSpacing(5);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_title = new QLabel(inner);
    m_title->setStyleSheet(QStringLiteral("QLabel{color:#eeeeee;border:none;background:transparent;}"));
    m_layout->addWidget(m_title);
    m_layout->addStretch(1);
    m_layout->addSpacerItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Expanding));

    // Buttons are added after the stretch and spacer, so they sit at the right end in the order
    // created below; NoFocus keeps a click from taking keyboard focus.
    auto make = [&](const char* name, const QString& tip, bool checkable) {
        auto* b = new QPushButton(inner);
        b->setObjectName(QLatin1String(name));
        b->setMinimumWidth(kButtonWidth);
        b->setMaximumWidth(kButtonWidth);
        b->setFixedHeight(kButtonWidth);
        b->setToolTip(tip);
        b->setCheckable(checkable);
        b->setFocusPolicy(Qt::NoFocus);
        m_layout->addWidget(b);
        connect(b, &QPushButton::clicked, this, &CVideoTitleWidget::slot_wndBtnClick);
        return b;
    };
    btnRemoteControl = make("btnRemoteControl", LangText(TEXT_KEY("Paneron.Close btnRemote Control")), false);
    btnLocalRecord = make("btnLocalRecord", LangText(TEXT_KEY("Paneron.Local Record")), true);
    btnsnapshot = make("btnsnapshot", LangText(TEXT_KEY("Paneron.Snapshot")), false);
    btnAudio = make("btnAudio", LangText(TEXT_KEY("Paneron.Audio")), true);
    btnZoomIn = make("btnZoomIn", LangText(TEXT_KEY("Paneron.Zoom")), true);
    btnclose = make("btnclose", LangText(TEXT_KEY("Paneron.Close Video")), false);
    // Remote control starts hidden until SetRemoteVisible shows it.
    btnRemoteControl->hide();
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    // The bar paints its own background (the style sheet addresses TitleWidget).
    setAttribute(Qt::WA_StyledBackground, true);
}

void CVideoTitleWidget::SetAlarmForm()
{
    for (QPushButton* b : {btnRemoteControl, btnLocalRecord, btnsnapshot, btnAudio, btnZoomIn})
        b->hide();
    // Connections fire in the order made, so this runs after slot_wndBtnClick and the pane gets
    // the close value before the alarm stop.
    connect(btnclose, &QPushButton::clicked, this, &CVideoTitleWidget::slot_onStopClick);
}

void CVideoTitleWidget::SetPlaybackForm()
{
    btnLocalRecord->hide();
    btnAudio->hide();
}

void CVideoTitleWidget::SetTitleText(const QString& text)
{
    m_title->setText(text);
}

QString CVideoTitleWidget::TitleText() const
{
    return m_title->text();
}

QPushButton* CVideoTitleWidget::Button(Btn_type_EX value) const
{
    switch (value) {
    case BTN_REMOTE_CONTROL:
        return btnRemoteControl;
    case BTN_LOCAL_RECORD:
        return btnLocalRecord;
    case BTN_SNAPSHOT:
        return btnsnapshot;
    case BTN_AUDIO:
        return btnAudio;
    case BTN_ZOOM:
        return btnZoomIn;
    case BTN_CLOSE:
        return btnclose;
    default:
        return nullptr;
    }
}

void CVideoTitleWidget::SetBtnChecked(Btn_type_EX button, bool checked)
{
    // Only the three checkable buttons take a state, so Button() never returns null here.
    if (button == BTN_LOCAL_RECORD || button == BTN_AUDIO || button == BTN_ZOOM)
        Button(button)->setChecked(checked);
}

bool CVideoTitleWidget::IsBtnChecked(Btn_type_EX button) const
{
    QPushButton* b = Button(button);
    return b && b->isChecked();
}

void CVideoTitleWidget::SetRemoteVisible(bool on)
{
    btnRemoteControl->setVisible(on);
}

void CVideoTitleWidget::slot_wndBtnClick()
{
    const QObject* s = sender();
    Btn_type_EX value = BTN_STOP;
    // A sender that matches none of the six buttons leaves BTN_STOP.
    for (Btn_type_EX v : {BTN_REMOTE_CONTROL, BTN_LOCAL_RECORD, BTN_SNAPSHOT, BTN_AUDIO, BTN_ZOOM, BTN_CLOSE})
        if (s && s == Button(v))
            value = v;
    m_paneron->slot_wndBtnClick(value);
}

void CVideoTitleWidget::slot_onStopClick()
{
    m_paneron->slot_wndBtnClick(BTN_ALARM_STOP);
}

void CVideoTitleWidget::leaveEvent(QEvent* event)
{
    // Leaving the bar hands the hiding decision to the CPaneron.
    m_paneron->hideTit();
    QWidget::leaveEvent(event);
}
