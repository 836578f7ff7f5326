#pragma once
// The drag format "mydata": one drag carries exactly one tree item and a short text that tags the
// source ("0" organisation tree, "1" saved-view tree and role/user tree, "2" login device tree).
// The item pointer is valid only inside this program and only while the drag lasts. Receivers
// check the text and the class of the drag source before they read the item. GUI thread only.
#include <QMimeData>
#include <QPointer>
#include <QStringList>
#include <QWidget>

class QDropEvent;
class QTreeWidgetItem;

class MyMimeData : public QMimeData {
    Q_OBJECT
public:
    MyMimeData();

    void SetItem(QTreeWidgetItem* item) { m_item = item; }
    QTreeWidgetItem* GetItem() const { return m_item; }

    // The widget the drag started from. QDropEvent::source() answers only while a drag runs in
    // this process; the data keeps its source too, so a drop delivered otherwise (a test, a
    // synthetic event) is judged the same way.
    void SetSource(QWidget* source) { m_source = source; }
    QWidget* GetSource() const { return m_source; }

    bool hasFormat(const QString& format) const override;

private:
    QTreeWidgetItem* m_item = nullptr;
    QStringList m_formatList;
    QPointer<QWidget> m_source;
};

// The drag data of a drop event when it is a MyMimeData of this program, else null (a drag from
// another program brings plain QMimeData, whatever its text).
const MyMimeData* DragDataOf(const QDropEvent* event);
// The source of a drop event: QDropEvent::source() during a live drag, else the source the drag
// data recorded; null for a drag from outside the program.
QObject* DragSourceOf(const QDropEvent* event);
