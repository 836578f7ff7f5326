#pragma once
// A table header that draws a tri-state check-all box (15 x 15 at x 16 + the sizes of the sections
// before it, y 7) in one section, toggles it on a click there, and lets only the listed columns sort.
// The box is drawn by the style of a hidden check box dressed with the skin's "/dialogsheet.qss", so
// the skin's check-box rules apply. GUI thread only.
//
// Wiring of a page: the header's sig_HeardCheck(bool) to CPortTable::slot_setAllChecked(bool); the
// table's cellChanged(int,int) to a page slot that sets the header state (2 all rows checked, 0 none,
// 1 otherwise) with setCheckState.
#include <QHeaderView>
#include <QList>
#include <memory>

class QCheckBox;

class CCheckBoxHeaderView : public QHeaderView {
    Q_OBJECT
public:
    CCheckBoxHeaderView(int section, Qt::Orientation orientation, QWidget* parent = nullptr);
    ~CCheckBoxHeaderView() override;

    // 0 unchecked, 1 partly checked, 2 checked; repaints.
    void setCheckState(int state);
    int checkState() const { return m_checkState; }
    bool isChecked() const { return m_checkState != 0; }
    int checkSection() const { return m_checkSection; }
    // Where the box is drawn, from the section sizes (it does not follow horizontal scrolling).
    QRect checkBoxRect() const;

    // Logical indices of the columns that may be sorted by clicking their header.
    QList<int> sortableColumns;

signals:
    void sig_HeardCheck(bool checked);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;

private:
    int m_checkState = 0;
    int m_checkSection = 0;
    std::unique_ptr<QCheckBox> m_styleCheckBox;
};
