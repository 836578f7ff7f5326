#include "CImageAdjustDialog.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QVBoxLayout>

#include "CAppContext.h"
#include "CInitLanguage.h"
#include "CPlayWndInfo.h"
#include "CRealPlayHandle.h"
#include "LiveService.h"

namespace {
constexpr int kMinColour = 1;
constexpr int kMaxColour = 128;
constexpr int kRowHeight = 23;

QSlider* NewSlider(QWidget* parent, const char* name)
{
    auto* slider = new QSlider(Qt::Horizontal, parent);
    slider->setObjectName(QLatin1String(name));
    slider->setMinimumHeight(kRowHeight);
    return slider;
}

QLabel* NewLabel(QWidget* parent, const char* name)
{
    auto* label = new QLabel(parent);
    label->setObjectName(QLatin1String(name));
    label->setMinimumHeight(kRowHeight);
    return label;
}
} // namespace

CImageAdjustDialog::CImageAdjustDialog(int page, QWidget* parent) : CTitleDialog(parent, true), m_page(page)
{
    QWidget* central = addInnerForm(QSize(311, 178));
    // The dialog's base stacks its content at the top at its size hint: the form asks for its full
    // height, so no strip of the bare dialog shows below it.
    central->setMinimumHeight(178);
    central->setObjectName(QStringLiteral("CImageAdjustDialog"));
    auto* column = new QVBoxLayout(central);
    column->setObjectName(QStringLiteral("verticalLayout"));
    column->setSpacing(6);
    column->setContentsMargins(11, 11, 11, 11);

    auto* form = new QFormLayout;
    form->setObjectName(QStringLiteral("formLayout"));
    form->setSpacing(6);
    form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    // Hue is shown second, although the colours travel as brightness, contrast, saturation, hue.
    labBrightness = NewLabel(central, "labBrightness");
    sldBrightness = NewSlider(central, "sldBrightness");
    labhue = NewLabel(central, "labhue");
    sldhue = NewSlider(central, "sldhue");
    labContrast = NewLabel(central, "labContrast");
    sldContrast = NewSlider(central, "sldContrast");
    labSaturation = NewLabel(central, "labSaturation");
    sldSaturation = NewSlider(central, "sldSaturation");
    form->addRow(labBrightness, sldBrightness);
    form->addRow(labhue, sldhue);
    form->addRow(labContrast, sldContrast);
    form->addRow(labSaturation, sldSaturation);
    column->addLayout(form);
    column->addStretch(1);

    auto* buttons = new QHBoxLayout;
    buttons->setObjectName(QStringLiteral("horizontalLayout_2"));
    buttons->setSpacing(6);
    buttons->addSpacerItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    btnReset = new QPushButton(central);
    btnReset->setObjectName(QStringLiteral("btnReset"));
    btnReset->setMinimumSize(75, 23);
    buttons->addWidget(btnReset);
    btnQuit = new QPushButton(central);
    btnQuit->setObjectName(QStringLiteral("btnQuit"));
    btnQuit->setMinimumSize(75, 23);
    buttons->addWidget(btnQuit);
    column->addLayout(buttons);

    setTitle(Translate("LiveView.Image Adjust"));
    labBrightness->setText(Translate("LiveView.Brightness"));
    labhue->setText(Translate("LiveView.Hue"));
    labContrast->setText(Translate("LiveView.Contrast"));
    labSaturation->setText(Translate("LiveView.Saturation"));
    btnReset->setText(Translate("LiveView.Reset"));
    btnQuit->setText(Translate("LiveView.Quit"));
    for (QSlider* slider : {sldBrightness, sldhue, sldContrast, sldSaturation}) {
        slider->setRange(kMinColour, kMaxColour);
        slider->setValue(kNeutral);
    }

    // Connected after the values are set, so construction sends nothing.
    connect(sldBrightness, &QSlider::valueChanged, this, &CImageAdjustDialog::slot_ColorChanged);
    connect(sldhue, &QSlider::valueChanged, this, &CImageAdjustDialog::slot_HueChanged);
    connect(sldContrast, &QSlider::valueChanged, this, &CImageAdjustDialog::slot_ContrastChanged);
    connect(sldSaturation, &QSlider::valueChanged, this, &CImageAdjustDialog::slot_SaturationChanged);
    connect(btnReset, &QPushButton::clicked, this, &CImageAdjustDialog::slot_btnResetclick);
    connect(btnQuit, &QPushButton::clicked, this, &CImageAdjustDialog::slot_btnQuitclick);
    connect(LiveService::Instance(), &LiveService::sig_setColor, this,
            &CImageAdjustDialog::slot_SetColorPose);
    resize(311, 178 + 27); // the form under the 27-pixel title bar
}

CImageAdjustDialog::~CImageAdjustDialog() = default;

void CImageAdjustDialog::Send(int brightness, int contrast, int saturation, int hue)
{
    CRealPlayHandle::GetInstance()->SetLiveColor(brightness, contrast, saturation, hue);
}

void CImageAdjustDialog::slot_ColorChanged(int value)
{
    Send(value, sldContrast->value(), sldSaturation->value(), sldhue->value());
}

void CImageAdjustDialog::slot_ContrastChanged(int value)
{
    Send(sldBrightness->value(), value, sldSaturation->value(), sldhue->value());
}

void CImageAdjustDialog::slot_SaturationChanged(int value)
{
    Send(sldBrightness->value(), sldContrast->value(), value, sldhue->value());
}

void CImageAdjustDialog::slot_HueChanged(int value)
{
    Send(sldBrightness->value(), sldContrast->value(), sldSaturation->value(), value);
}

void CImageAdjustDialog::slot_btnResetclick()
{
    ShowColours(kNeutral, kNeutral, kNeutral, kNeutral);
    // One request with all four, sent even when every slider stood at 64 already: the picture may
    // differ from the sliders.
    Send(kNeutral, kNeutral, kNeutral, kNeutral);
}

void CImageAdjustDialog::slot_btnQuitclick()
{
    close();
}

void CImageAdjustDialog::ShowColours(int brightness, int contrast, int saturation, int hue)
{
    const QSignalBlocker blockBrightness(sldBrightness), blockContrast(sldContrast),
        blockSaturation(sldSaturation), blockHue(sldhue);
    sldBrightness->setValue(brightness);
    sldContrast->setValue(contrast);
    sldSaturation->setValue(saturation);
    sldhue->setValue(hue);
}

void CImageAdjustDialog::slot_SetColorPose(int nlight, int nContrast, int nsaturation, int nHue)
{
    // The window's own colours: shown, not sent back. Sending them slider by slider would flash
    // mixtures of old and new values on the picture, and every page's dialog would send them again.
    ShowColours(nlight, nContrast, nsaturation, nHue);
}

void CImageAdjustDialog::LoadWindowColor(int window)
{
    CAppContext* ctx = CAppContext::GetInstance();
    bool live = false;
    {
        const auto lock = CAppContext::LockWndStates();
        const CPlayWndInfo* wnd = ctx->GetLiveWndState(m_page, window);
        if (!wnd)
            return;
        live = wnd->nState == 1;
        if (live)
            CRealPlayHandle::GetInstance()->QueryLiveColor(wnd);
    }
    if (live)
        return;
    // Nothing plays there, so nothing is sent: the colours go to the page's active window, which
    // may be another one that plays.
    ShowColours(kNeutral, kNeutral, kNeutral, kNeutral);
}
