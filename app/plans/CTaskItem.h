#pragma once
// One task tile of the task list: the task's split as a picture and its name, an edit and a delete
// button. A double click on the picture edits the task like the edit button; a double click on the
// name edits it in place (cut to what the record holds: 63 bytes of UTF-8). Dragging a tile onto
// another asks the list to swap the two tasks.
//
// GUI thread only. The task is the store's record, owned by its plan; the list deletes a tile before
// its task goes.
#include <QMap>
#include <QPoint>
#include <QWidget>

class CDoubleButton;
class CDoubleLabel;
class QFrame;
class QLineEdit;
class QPushButton;
class XMLTask;

class CTaskItem : public QWidget {
    Q_OBJECT
public:
    // The drag payload's text, accepted only from tiles.
    static constexpr const char* kDragText = "?";

    explicit CTaskItem(QWidget* parent = nullptr);
    ~CTaskItem() override;

    void SetTask(XMLTask* task);
    XMLTask* GetTask() const { return m_task; }
    // Name and picture from the task.
    void Refresh();
    // The split picture of a window count (empty for a count without one).
    QString PicturePath(int windows) const { return m_pictures.value(windows); }

    // The form, for tests.
    CDoubleButton* PictureButton() const { return m_picture; }
    CDoubleLabel* NameLabel() const { return m_label; }
    QLineEdit* NameEditor() const { return m_lineEdit; }
    QPushButton* EditButton() const { return m_btnEdit; }
    QPushButton* DeleteButton() const { return m_btnDelete; }

signals:
    void sig_btnEditclick();
    void sig_btnDeleteclick();
    void sig_save();
    void sig_swap(long long source, long long target);

public slots:
    void slot_OpenEdit();
    void slot_CloseEdit();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void StartDrag();

    QFrame* m_border = nullptr;
    CDoubleButton* m_picture = nullptr;
    CDoubleLabel* m_label = nullptr;
    QLineEdit* m_lineEdit = nullptr;
    QPushButton* m_btnEdit = nullptr;
    QPushButton* m_btnDelete = nullptr;
    QMap<int, QString> m_pictures;
    XMLTask* m_task = nullptr;
    QPoint m_dragStart;
};
