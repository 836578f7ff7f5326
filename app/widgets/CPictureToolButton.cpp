/*
 * Paints a launcher tile by hand from a caption and a picture path. The setters store the value
 * and schedule a repaint. Entering or leaving sets the hover flag, starts a short animation whose
 * value changes schedule repaints, and emits sig_mousestay or sig_mouseleave.
 */
#include "CPictureToolButton.h"

#include <QPainter>
#include <QPropertyAnimation>

#include "CAppContext.h"
#include "CInitLanguage.h"

namespace {

// A value animation bound to no property: its steps only repaint the tile.
QPropertyAnimation* MakeStepAnimation()
{
    // The animation is made without a parent, so the destructor deletes both of them.
    auto* animation = new QPropertyAnimation;
    animation->setStartValue(0);
    animation->setEndValue(5);
    animation->setDuration(200);
    return animation;
}

} // namespace

CPictureToolButton::CPictureToolButton(QWidget* parent) : QToolButton(parent)
{
    m_enterAnimation = MakeStepAnimation();
    m_leaveAnimation = MakeStepAnimation();
    connect(m_enterAnimation, &QVariantAnimation::valueChanged, this,
            &CPictureToolButton::slot_enterImageChanged);
    connect(m_leaveAnimation, &QVariantAnimation::valueChanged, this,
            &CPictureToolButton::slot_leaveImageChanged);
}

CPictureToolButton::~CPictureToolButton()
{
    delete m_enterAnimation;
    delete m_leaveAnimation;
}

void CPictureToolButton::slot_enterImageChanged(const QVariant&)
{
    update();
}

void CPictureToolButton::slot_leaveImageChanged(const QVariant&)
{
    update();
}

void CPictureToolButton::setText(const QString& text)
{
    m_caption = text;
    update();
}

void CPictureToolButton::setImage(const QString& path)
{
    m_imagePath = path;
    update();
}

void CPictureToolButton::enterEvent(QEnterEvent* event)
{
    // The flag is set before the repaint-driving animation starts, so its steps paint the
    // highlight.
    m_hovered = true;
    m_enterAnimation->start();
    emit sig_mousestay();
    QToolButton::enterEvent(event);
}

void CPictureToolButton::leaveEvent(QEvent* event)
{
    m_hovered = false;
    m_leaveAnimation->start();
    emit sig_mouseleave();
    QToolButton::leaveEvent(event);
}

QFont CPictureToolButton::CaptionFont(int skinType, int languageIndex)
{
    // Families as the skins name them; fontconfig picks a fallback where they are not installed.
    QFont font;
    if (skinType == 1) {
        font = QFont(QStringLiteral("微软雅黑"), 11);
    } else {
        font = QFont(QStringLiteral("宋体"), 10);
        if (languageIndex != 0)
            font.setFamily(QStringLiteral("Arial"));
    }
    font.setBold(true);
    return font;
}

void CPictureToolButton::paintEvent(QPaintEvent*)
{
    // Without a picture path, the hover highlight and the caption are skipped as well.
    if (m_imagePath.isEmpty())
        return;
    const CAppContext* ctx = CAppContext::GetInstance();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setFont(CaptionFont(ctx->nSkinType, CInitLanguage::GetInstance()->GetLanguageIndex()));
    // The picture is loaded and scaled at every paint; KeepAspectRatio fits it inside 70 x 70, so
    // a 140 x 70 picture becomes 70 x 35.
    const QPixmap picture =
        QPixmap(m_imagePath)
            .scaled(kPictureSidePx, kPictureSidePx, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    if (m_hovered) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(ctx->nTabBgR, ctx->nTabBgG, ctx->nTabBgB));
        p.drawRoundedRect(rect(), 2, 2);
    }
    const QPoint centre = rect().center();
    // The pixmap's top-left corner goes 33 pixels left of and 45 pixels above the tile's centre,
    // whatever its scaled size.
    p.drawPixmap(centre.x() - 33, centre.y() - 45, picture);
    // Only the red part of the tab font colour is used, for all three channels, which gives a
    // grey.
    const int grey = ctx->nTabFontR;
    p.setPen(QColor(grey, grey, grey));
    // The caption is centred in the bottom 40 pixels of the tile.
    p.drawText(QRect(0, height() - kCaptionBandPx, width(), kCaptionBandPx), Qt::AlignCenter, m_caption);
}
