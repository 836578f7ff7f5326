#pragma once
// A rounded search field with a search button that filters the items of a tree widget: typing
// keeps visible the items whose column-0 text contains the text (case-sensitive) with all their
// ancestors and descendants, hides the rest and expands every visible branch; the button does the
// same for items whose text equals it exactly. The button is a child of the edit's parent that the
// edit keeps over its right end. GUI thread only.
#include <QLineEdit>

class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

class CSearchEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit CSearchEdit(QWidget* parent = nullptr);

    // The tree the search acts on; not owned, it must outlive the edit's use of it. Without one the
    // search does nothing.
    void setTreeWidget(QTreeWidget* tree);

    QPushButton* searchButton() const { return m_button; }

public slots:
    // Connected to the button's clicked(): exact-match search; nothing happens for an empty text.
    void button_click();
    // Connected to textChanged(): filters by the edit's current text (the argument is not read).
    void slo_lineSearchChange(const QString& text);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    // Hides every item (or shows every one for an empty text), then shows the matches with their
    // ancestors and subtrees, then expands the whole tree.
    void Filter(const QString& text, bool exact);

    QPushButton* m_button = nullptr;
    QTreeWidget* m_tree = nullptr;
};
