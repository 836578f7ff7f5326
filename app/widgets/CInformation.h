#pragma once
// STAND-IN until the widget kit lands: the program's modal message box, as small as the callers
// need (a text, OK, an optional Cancel). The real one is built on the frameless dialog base.
#include <QDialog>

class QLabel;
class QPushButton;

class CInformation : public QDialog {
    Q_OBJECT
public:
    explicit CInformation(QWidget* parent = nullptr);
    ~CInformation() override;

    // The message, already translated.
    void setText(const QString& text);
    void showCancel(bool show);

private:
    QLabel* m_text = nullptr;
    QPushButton* m_cancel = nullptr;
};
