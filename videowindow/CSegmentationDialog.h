#pragma once
// The custom layout editor: the ten custom split layouts of the library settings as a column of
// buttons (CSplitButton) beside the grid editor (CSplitWidget) of the selected one, with spin boxes
// for its rows and columns. Every change is stored in the custom table at once and SplitInfo.xml is
// written; there is no OK or Cancel step. A grid that gives no pane is refused: the stored layout
// stays and the grid returns to it.
//
// GUI thread only; run modally (exec) and destroyed by whoever opened it.
#include "CTitleDialog.h"
#include "PaneronExport.h"

#include <QList>

class CSplitButton;
class CSplitWidget;
class QLabel;
class QPushButton;
class QSpinBox;

class PANERON_EXPORT CSegmentationDialog : public CTitleDialog {
    Q_OBJECT
public:
    explicit CSegmentationDialog(QWidget* parent = nullptr);

    // Redraws the ten buttons and loads the selected layout into the grid editor.
    void refreshTabs();
    int selected() const { return m_selected; }
    const QList<CSplitButton*>& tabs() const { return m_tabs; }
    CSplitWidget* splitWidget() const { return m_splitWidget; }
    QSpinBox* rowBox() const { return m_sbxRow; }
    QSpinBox* colBox() const { return m_sbxCol; }

public slots:
    void slot_tabclick();
    void slot_update();
    void slot_ColChange(int value);
    void slot_RowChange(int value);

private:
    void SetupUi(QWidget* content);

    int m_selected = 0;
    QList<CSplitButton*> m_tabs;
    QLabel* m_labRow = nullptr;
    QLabel* m_labCol = nullptr;
    QSpinBox* m_sbxRow = nullptr;
    QSpinBox* m_sbxCol = nullptr;
    CSplitWidget* m_splitWidget = nullptr;
    QWidget* m_widget3 = nullptr;
    QPushButton* m_btnOk = nullptr;
    QPushButton* m_btnCancel = nullptr;
};
