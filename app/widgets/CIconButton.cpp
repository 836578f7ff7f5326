/*
 * Switches the button's icon between frames of one picture strip as the mouse enters, leaves,
 * presses and releases. m_hovered remembers whether the pointer is inside, so that a release can
 * choose between the hover frame and the normal frame.
 */
#include "CIconButton.h"

#include "CAppContext.h"

CIconButton::CIconButton(QWidget* parent) : QPushButton(parent)
{
    // Read only here, so a skin change after construction leaves the normal frame as it was.
    m_normalFrame = CAppContext::GetInstance()->nSkinType == 1 ? 0 : 3;
    connect(this, &QPushButton::clicked, this, &CIconButton::btnclick);
}

CIconButton::~CIconButton() = default;

void CIconButton::showFrame(int frame)
{
    m_shownFrame = frame;
    setIcon(CAppContext::GetInstance()->CutPixmapColumn(m_stripPath, kFrames, frame));
}

void CIconButton::setIconPath(const QString& path)
{
    m_stripPath = path;
    showFrame(m_normalFrame);
    // Until this flag is set, every mouse handler and btnclick leave the icon alone.
    m_hasStrip = true;
}

void CIconButton::btnclick()
{
    if (isChecked() && m_hasStrip)
        showFrame(kHoverFrame);
}

void CIconButton::enterEvent(QEnterEvent* event)
{
    m_hovered = true;
    // While the button is held down, re-entering keeps the pressed frame.
    if (isEnabled() && m_hasStrip && !isDown())
        showFrame(kHoverFrame);
    QPushButton::enterEvent(event);
}

void CIconButton::leaveEvent(QEvent* event)
{
    m_hovered = false;
    if (isEnabled() && m_hasStrip)
        showFrame(m_normalFrame);
    QPushButton::leaveEvent(event);
}

void CIconButton::mousePressEvent(QMouseEvent* event)
{
    if (isEnabled() && m_hasStrip)
        showFrame(kPressedFrame);
    QPushButton::mousePressEvent(event);
}

void CIconButton::mouseReleaseEvent(QMouseEvent* event)
{
    if (isEnabled() && m_hasStrip)
        showFrame(m_hovered ? kHoverFrame : m_normalFrame);
    QPushButton::mouseReleaseEvent(event);
}
