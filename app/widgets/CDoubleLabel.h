#pragma once
// A label that announces a double click (after the base handling); the tour-task tiles start
// editing with it. GUI thread only.
#include <QLabel>

class CDoubleLabel : public QLabel {
    Q_OBJECT
public:
    explicit CDoubleLabel(QWidget* parent = nullptr);
    ~CDoubleLabel() override;

signals:
    void sig_openedit();

protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override;
};
