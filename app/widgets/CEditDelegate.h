#pragma once
// Column 0 of the users and roles tree: paints an edit button at the right end of the cell (shown
// on the hovered cell, on selected cells and on a hovered or pressed button) and reports clicks:
// edit() for a release on the button, click() for a release elsewhere in the cell. Has no editor.
// The view needs mouse tracking for the hover picture. One delegate keeps one last mouse position
// and pointer state for all cells of its column. GUI thread only.
#include <QPoint>
#include <QStyledItemDelegate>

class QPushButton;

class CEditDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit CEditDelegate(QObject* parent = nullptr);
    ~CEditDelegate() override;

    // Pointer states and click kinds of the last mouse event.
    enum PointerState { PointerNone = -1, OverButton = 0, PressedButton = 1, OverCell = 2, PressedCell = 3 };
    enum ClickKind { ClickNone = -1, ClickCell = 1, ClickButton = 2 };

    static constexpr int kButtonWidth = 16;
    static constexpr int kButtonHeight = 16;

    // The button's rectangle in a cell: right-aligned, vertically centred.
    static QRect ButtonRect(const QRect& cell);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;

signals:
    void edit();
    void click();

protected:
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;

private:
    QPushButton* m_button = nullptr; // never shown: the style source of the painted button
    QPoint m_lastPos;
    int m_pointerState = PointerNone;
    int m_clickKind = ClickNone;
};
