/*
 * Emits sig_focusIn on each focus-in, then lets QLineEdit handle it.
 */
#include "CPasswordlineEdit.h"

CPasswordlineEdit::CPasswordlineEdit(QWidget* parent) : QLineEdit(parent) {}

void CPasswordlineEdit::focusInEvent(QFocusEvent* event)
{
    emit sig_focusIn();
    QLineEdit::focusInEvent(event);
}
