#pragma once
// A menu action that remembers whether it has been triggered (never cleared), so that a context
// menu's owner can find the chosen entry after the menu closed. GUI thread only.
#include <QAction>

class CAction : public QAction {
    Q_OBJECT
public:
    CAction(const QString& text, QObject* parent);
    ~CAction() override;

    bool isTriggered() const { return m_triggered; }

public slots:
    void SetTriggeredSlot();

private:
    bool m_triggered = false;
};
