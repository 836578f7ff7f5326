#pragma once
// A combo box whose entries carry a check-mark picture: a press on the picture column toggles an
// entry instead of choosing it, and the open list stays open while entries are toggled there. Each
// entry keeps its state as a bool under Qt::UserRole. GUI thread only.
#include <QComboBox>

class CMultiComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit CMultiComboBox(QWidget* parent = nullptr);

    void addCheckItem(const QString& text, bool checked);
    // Flips the entry's state and its picture; an index outside the entries is ignored.
    void toggleItem(int index);
    bool isItemChecked(int index) const;

    void hidePopup() override;

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    QIcon StateIcon(bool checked) const;
};
