#pragma once
// A push button that announces a double click (after the base handling). GUI thread only.
#include <QPushButton>

class CDoubleButton : public QPushButton {
    Q_OBJECT
public:
    explicit CDoubleButton(QWidget* parent = nullptr);
    ~CDoubleButton() override;

signals:
    void doubleclick();

protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override;
};
