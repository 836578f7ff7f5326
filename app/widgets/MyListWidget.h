#pragma once
// A list of check boxes tied to a combo box: the names of the checked entries, each followed by a
// comma, become the combo box's edit text, and getSelectedValues hands out their values. GUI thread
// only.
#include <QList>
#include <QListWidget>
#include <QStringList>
#include <QVariant>

class QCheckBox;
class QComboBox;

class MyListWidget : public QListWidget {
    Q_OBJECT
public:
    // One entry per text; value i belongs to text i (a missing value is an empty QVariant). The
    // combo box is not owned and must outlive the list's use of it.
    MyListWidget(QWidget* parent, const QStringList& texts, const QList<QVariant>& values, QComboBox* combo);

    // Appends, in entry order, the value of every checked entry.
    void getSelectedValues(QList<QVariant>& out) const;

public slots:
    // Connected to every check box's stateChanged(int); the argument is not read.
    void set_select_item(int state);

private:
    QList<bool> m_checked;
    QList<QVariant> m_values;
    QList<QCheckBox*> m_boxes;
    QStringList m_names;
    QComboBox* m_combo = nullptr;
};
