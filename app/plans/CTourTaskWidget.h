#pragma once
// The tour-plan page (tab type 13): the tour plans of the MonitorScheme.xml store in a list on the
// left (add, delete the ticked ones, select all, rename in place) and the selected plan's tasks as
// tiles on the right (CTasksWidget). Every change saves the whole store at once, and every change of
// the plan list has the live view reload its tour-plan combo. The running plan (the application
// context's running-tour record) cannot be deleted. Names are kept to what the records hold (63 bytes
// of UTF-8, cut at a character boundary).
//
// List entries carry their plan's id under Qt::UserRole; the store is searched for it, so an entry
// never points at a deleted plan.
//
// GUI thread only; made once by the page registry, without a parent.
#include <QWidget>

class CIconButton;
class CTasksWidget;
class QCheckBox;
class QLabel;
class QListWidget;
class QListWidgetItem;
class QScrollArea;
class XMLPlan;

class CTourTaskWidget : public QWidget {
    Q_OBJECT
public:
    explicit CTourTaskWidget(QWidget* parent = nullptr);
    ~CTourTaskWidget() override;

    // The form, for tests.
    QListWidget* PlanList() const { return m_list; }
    CTasksWidget* Tasks() const { return m_tasks; }
    QScrollArea* TasksScroll() const { return m_tasksScroll; }
    QLabel* Title() const { return m_labTitle; }
    QCheckBox* CheckAll() const { return m_checkAll; }
    CIconButton* AddButton() const { return m_btnAdd; }
    CIconButton* DeleteButton() const { return m_btnDelete; }

signals:
    void sig_updatecmb();

public slots:
    void slot_addItem();
    void slot_Allclick();
    void slot_delete();
    void slot_onListItemCheckChange(QListWidgetItem* item);
    void slot_currentRowChanged(int row);
    void closeEditor(QListWidgetItem* item);
    void slot_save();
    void slot_updateCmbTourPlan();

private:
    void BuildForm();
    void LoadPlans();
    QListWidgetItem* AddEntry(const XMLPlan& plan);
    XMLPlan* PlanOf(const QListWidgetItem* item) const;

    QWidget* m_left = nullptr;
    CIconButton* m_btnAdd = nullptr;
    CIconButton* m_btnDelete = nullptr;
    QCheckBox* m_checkAll = nullptr;
    QListWidget* m_list = nullptr;
    QLabel* m_labTitle = nullptr;
    QScrollArea* m_tasksScroll = nullptr;
    CTasksWidget* m_tasks = nullptr;
};
