#pragma once
// A table header that draws a tri-state check-all box (15 x 15) in one section, toggles it on a click
// there, and lets only the listed columns sort. In a table's header the box stands over the rows' own
// tick boxes of that column, in the middle of the header's height, and the section's label, left-aligned,
// over the rows' texts (a numbered table's numbers); a header without a table puts the box at x 16, y 7
// of the section.
// The box is drawn by the style of a hidden check box dressed with the skin's "/dialogsheet.qss", so
// the skin's check-box rules apply. GUI thread only.
//
// Wiring of a page: the header's sig_HeardCheck(bool) to CPortTable::slot_setAllChecked(bool); the
// table's cellChanged(int,int) to a page slot that sets the header state (2 all rows checked, 0 none,
// 1 otherwise) with setCheckState.
#include <QHeaderView>
#include <QList>
#include <QStyle>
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
    static constexpr int kBoxSize = 15;

    // Logical indices of the columns that may be sorted by clicking their header.
    QList<int> sortableColumns;

signals:
    void sig_HeardCheck(bool checked);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;

private:
    // Where the table's style puts a part (tick box, text) of a checkable cell of the box's column, in
    // the header's coordinates; invalid without a table.
    QRect cellPart(QStyle::SubElement part) const;

    int m_checkState = 0;
    int m_checkSection = 0;
    std::unique_ptr<QCheckBox> m_styleCheckBox;
};
