#pragma once
// One tile of the record plan's channel list: a framed picture (from the style sheet), the
// channel's label ("Gate:1") and a delete button, whose click is sig_delete().
//
// GUI thread only. The channel list owns its tiles.
#include <QWidget>

class QFrame;
class QLabel;
class QPushButton;

class CChannelItem : public QWidget {
    Q_OBJECT
public:
    explicit CChannelItem(QWidget* parent = nullptr);

    void setText(const QString& text);
    QString text() const;

    int nDevId = 0;
    int nChannelNo = 0; // from 0

signals:
    void sig_delete();

private:
    QFrame* m_border = nullptr;
    QPushButton* m_btnpic = nullptr;
    QLabel* m_label = nullptr;
    QPushButton* m_btnDelete = nullptr;
};
