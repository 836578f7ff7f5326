#pragma once
// The split chooser: a pop-up of the ten normal and ten custom split layouts of the library settings
// as buttons showing miniature drawings of them, and an edit button that opens the custom layout
// editor. A click on a layout emits which table and which entry and closes the pop-up. A custom
// layout the window cannot show (no pane, or more panes than the window has) is offered disabled
// and never chosen. The pop-up keeps no data of its own.
//
// GUI thread only. Created hidden by the live tool bar, which shows it.
#include "PaneronExport.h"

#include <QList>
#include <QWidget>

class QLabel;
class QToolButton;

class PANERON_EXPORT CSplitCustomDialog : public QWidget {
    Q_OBJECT
public:
    explicit CSplitCustomDialog(QWidget* parent = nullptr);

    // The number of panes of the window the choice is for (0: no limit beyond the layout's own).
    void setPaneLimit(int panes);
    int paneLimit() const { return m_paneLimit; }
    // Whether custom layout index can be chosen: it has panes, and no more than the window has.
    bool customSelectable(int index) const;

    QToolButton* normalButton(int index) const { return m_normal.value(index); }
    QToolButton* customButton(int index) const { return m_custom.value(index); }
    QToolButton* editButton() const { return m_btnEditSplit; }

signals:
    // table 0 normal, 1 custom; index 0 to 9.
    void sig_btnWndSwidch(int table, int index);

public slots:
    void btnEditclicked();
    void slot_btnWndSwidch();
    void slot_setbtnCIcon();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void SetupUi();

    QList<QToolButton*> m_normal;
    QList<QToolButton*> m_custom;
    QLabel* m_labNormal = nullptr;
    QLabel* m_labCustom = nullptr;
    QToolButton* m_btnEditSplit = nullptr;
    int m_paneLimit = 0;
};
