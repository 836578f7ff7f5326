#pragma once
// The loading splash: a frameless, translucent window with the skin's background picture, a turning
// busy spinner and the painted text "loading...", shown modally while something lengthy runs. The
// main window owns it (FatherTabWidget::login() creates and runs it, loginquit() closes and deletes
// it); it never closes itself. The cursor over it is the wait cursor.
//
// GUI thread only.
#include <QDialog>
#include <QPixmap>

class QLabel;
class QVBoxLayout;
class CWaitingDialog;

class CLogining : public QDialog {
    Q_OBJECT
public:
    explicit CLogining(QWidget* parent = nullptr);
    ~CLogining() override;

    // The spinner, a child at (320, 180, 100, 100), turning from construction on.
    CWaitingDialog* spinner() const { return m_spinner; }
    // The colour of the text "loading...": light grey on the dark skin, the default pen otherwise.
    QColor textColour() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QLabel* labGif = nullptr;
    QLabel* labtext = nullptr;
    QPixmap m_background;
    QVBoxLayout* m_layout = nullptr;
    CWaitingDialog* m_spinner = nullptr;
};
