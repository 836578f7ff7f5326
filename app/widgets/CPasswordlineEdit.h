#pragma once
// A line edit that announces each time it gets the keyboard focus (the users page clears its
// password fields then). GUI thread only.
#include <QLineEdit>

class CPasswordlineEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit CPasswordlineEdit(QWidget* parent = nullptr);

signals:
    // Before the line edit handles the focus-in.
    void sig_focusIn();

protected:
    void focusInEvent(QFocusEvent* event) override;
};
