/*
 * Reports a press as phase 0 and a release as phase 1 of its code, and makes the font bold while
 * the button is pressed. The checked mark goes through sig_btnChecked to setChecked, which also
 * sets the bold font.
 */
#include "CPushButton.h"

CPushButton::CPushButton(QWidget* parent) : QToolButton(parent)
{
    setFocusPolicy(Qt::NoFocus);
    // setBtnChecked reaches setChecked only through this connection.
    connect(this, &CPushButton::sig_btnChecked, this, &CPushButton::setChecked);
}

CPushButton::~CPushButton() = default;

void CPushButton::setCode(int code)
{
    m_code = code;
    m_hasCode = true;
}

void CPushButton::setBtnChecked(bool checked)
{
    emit sig_btnChecked(checked);
}

void CPushButton::setChecked(bool checked)
{
    setBold(checked);
    QToolButton::setChecked(checked);
}

void CPushButton::setBold(bool bold)
{
    QFont f = font();
    f.setBold(bold);
    setFont(f);
}

void CPushButton::mousePressEvent(QMouseEvent* event)
{
    QToolButton::mousePressEvent(event);
    setBold(true);
    // Nothing is emitted until setCode has been called, even when the code is 0.
    if (m_hasCode)
        emit sig_btnClick(m_code, 0);
}

void CPushButton::mouseReleaseEvent(QMouseEvent* event)
{
    QToolButton::mouseReleaseEvent(event);
    setBold(false);
    if (m_hasCode)
        emit sig_btnClick(m_code, 1);
}

bool CPushButton::hitButton(const QPoint& pos) const
{
    const QRegion shape = mask();
    // Without a mask, the whole button rectangle counts as a hit.
    return shape.isEmpty() ? QToolButton::hitButton(pos) : shape.contains(pos);
}
