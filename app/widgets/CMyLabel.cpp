/*
 * Paints its stored text centred in the widget, taking the colour from the application's skin kind
 * at each paint.
 */
#include "CMyLabel.h"

#include <QPainter>

#include "CAppContext.h"

CMyLabel::CMyLabel(QWidget* parent) : QWidget(parent) {}

CMyLabel::~CMyLabel() = default;

void CMyLabel::setText(const QString& text)
{
    m_text = text;
    repaint();
}

QColor CMyLabel::TextColour(int skinType)
{
    return skinType == 1 ? QColor(220, 220, 220) : QColor(33, 33, 33);
}

void CMyLabel::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setFont(QFont(QStringLiteral("微软雅黑")));
    // The skin kind is read at every paint, so a skin change shows at the next repaint.
    p.setPen(TextColour(CAppContext::GetInstance()->nSkinType));
    p.drawText(rect(), Qt::AlignCenter, m_text);
}
