#pragma once
// The save-view dialog: asks for the name of a new view and the view group to file it in. OK is
// refused, with a message on the hint line under the name, for an empty name, for a name that any
// view already carries (exact, case-sensitive; names are not trimmed) and when no view group exists
// (a view outside every group could never be shown or restored); a group deleted meanwhile makes
// the list be read again. After exec() returned 1,
// m_strName holds the name and m_strGroupID the group id as decimal text.
//
// SaveLiveView is the whole save step of a live-view page: the dialog, the view of the page's
// windows (ViewCapture.h), the store and the reload of every view tree.
//
// GUI thread only. Built on the stack without parent, run once.
#include "CTitleDialog.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

class CSaveViewDialog : public CTitleDialog {
    Q_OBJECT
public:
    explicit CSaveViewDialog(QWidget* parent = nullptr);
    ~CSaveViewDialog() override;

    QString m_strName;
    QString m_strGroupID;

public slots:
    void btnOk_click();
    void btnCancel_click();

private:
    void ShowHint(const QString& text);
    // Lists the view groups of the store in the combo; false when there is none.
    bool FillGroups();

    QLabel* m_labName = nullptr;
    QLineEdit* m_lineName = nullptr;
    QLabel* m_labHint = nullptr;
    QLabel* m_labGroup = nullptr;
    QComboBox* m_cmbGroup = nullptr;
    QPushButton* m_btnOk = nullptr;
    QPushButton* m_btnCancel = nullptr;
};

// The save step of live page 0..3 showing splitCount windows (the page's own split): runs the
// dialog; when it is accepted, stores the view of the page's operator-opened windows among the
// first splitCount and has every view tree reload (DataNotifier::ViewsChanged). A store that cannot be
// written is reported in a message box. True when the view was stored.
bool SaveLiveView(int page, int splitCount);
