/*
 * Emits sig_openedit after passing each double click to QWidget's handler.
 */
#include "CDoubleLabel.h"

CDoubleLabel::CDoubleLabel(QWidget* parent) : QLabel(parent) {}

CDoubleLabel::~CDoubleLabel() = default;

void CDoubleLabel::mouseDoubleClickEvent(QMouseEvent* event)
{
    QWidget::mouseDoubleClickEvent(event);
    emit sig_openedit();
}
