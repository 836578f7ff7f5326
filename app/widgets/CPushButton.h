#pragma once
// One part of the PTZ pad: a tool button that carries a PTZ command code and reports a press
// (phase 0) and a release (phase 1) of any mouse button, so that a movement starts on press and
// stops on release. GUI thread only.
#include <QToolButton>

class CPushButton : public QToolButton {
    Q_OBJECT
public:
    explicit CPushButton(QWidget* parent = nullptr);
    ~CPushButton() override;

    void setCode(int code);
    bool hasCode() const { return m_hasCode; }
    int code() const { return m_code; }
    // Emits sig_btnChecked(checked), which runs setChecked.
    void setBtnChecked(bool checked);

signals:
    void sig_btnClick(int code, int phase);
    void sig_btnChecked(bool checked);

public slots:
    // Bold font for true, normal for false; then the checked state (for a checkable part).
    void setChecked(bool checked);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    // A part is its polygon: a release outside the mask is no click.
    bool hitButton(const QPoint& pos) const override;
    // A click never toggles a checkable part: its mark changes only through setBtnChecked.
    void nextCheckState() override {}

private:
    void setBold(bool bold);

    bool m_hasCode = false;
    int m_code = 0;
};
