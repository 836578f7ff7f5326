/*
 * Emits doubleclick after passing each double click to QWidget's handler.
 */
#include "CDoubleButton.h"

CDoubleButton::CDoubleButton(QWidget* parent) : QPushButton(parent) {}

CDoubleButton::~CDoubleButton() = default;

void CDoubleButton::mouseDoubleClickEvent(QMouseEvent* event)
{
    QWidget::mouseDoubleClickEvent(event);
    emit doubleclick();
}
