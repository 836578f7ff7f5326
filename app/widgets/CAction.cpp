/*
 * Sets m_triggered through the action's own triggered signal; nothing ever resets it.
 */
#include "CAction.h"

CAction::CAction(const QString& text, QObject* parent) : QAction(parent)
{
    setText(text);
    m_triggered = false;
    connect(this, &QAction::triggered, this, &CAction::SetTriggeredSlot);
}

CAction::~CAction() = default;

void CAction::SetTriggeredSlot()
{
    m_triggered = true;
}
