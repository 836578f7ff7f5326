#pragma once
// The tasks of the tour plan shown on the tour-plan page, as tiles in a flow layout: first the
// add-task button, then one tile per task in the plan's order. Adding and editing go through one task
// edit dialog (an edit works on a copy that is copied back only on OK); deleting goes by the tile's own
// record; dragging a tile onto another swaps the two tasks. Every change is made in the plan at once and
// announced with sig_save(), on which the page saves the store.
//
// GUI thread only. The plan belongs to the store; the page shows another plan (or null) before it
// deletes one.
#include <QList>
#include <QWidget>
#include <memory>

class CTaskEditDialog;
class CTaskItem;
class FlowLayout;
class QPushButton;
class XMLPlan;
class XMLTask;

class CTasksWidget : public QWidget {
    Q_OBJECT
public:
    explicit CTasksWidget(QWidget* parent = nullptr);
    ~CTasksWidget() override;

    // Shows the plan's tasks (null: nothing, not even the add button); the number of widgets shown.
    int ShowPlan(XMLPlan* plan);
    XMLPlan* Plan() const { return m_plan; }

    // The widgets in order: the add-task button, then the tiles; and the dialog, for tests.
    const QList<QWidget*>& Widgets() const { return m_widgets; }
    CTaskEditDialog* EditDialog() const { return m_dialog.get(); }

signals:
    void sig_save();

public slots:
    void slot_AddTask();
    void slot_btnEditclick();
    void slot_btnDeleteclick();
    void slot_swap(long long source, long long target);

private:
    CTaskItem* MakeTile(XMLTask* task);
    // A record for the dialog: the text of "TourTask.New Task", 4 windows, 10 seconds.
    static XMLTask* NewTaskRecord();

    FlowLayout* m_layout = nullptr;
    QList<QWidget*> m_widgets;
    std::unique_ptr<CTaskEditDialog> m_dialog;
    XMLPlan* m_plan = nullptr;
};
