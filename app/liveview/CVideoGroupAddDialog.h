#pragma once
// The one small dialog that asks for a name when the operator adds or renames a group: an
// organisation group of the device tree (kind 0), a view group (kind 1) or, for renaming only, a
// saved view (kind 2). It checks the name and carries the change out itself: organisation groups
// through the main window's group edits (IMainFrame::AddGroupOrg / EditGroupOrg), view groups and
// views through the view store (XMLViewInfo); after a change of views it emits sig_updateView.
//
// Validation messages go to the red hint line inside the dialog; a failed step keeps the dialog
// open. Names are not trimmed. An organisation group's name is stored in a 64-byte UTF-8 field: a
// longer name is cut at the last whole character that fits (63 bytes of text).
//
// Callers build it on the stack without parent, set kind, mode and id before exec(), resize it to
// 320 x 120 and run exec(). GUI thread only.
#include "CTitleDialog.h"

class QLabel;
class QLineEdit;
class QPushButton;

class CVideoGroupAddDialog : public CTitleDialog {
    Q_OBJECT
public:
    enum GroupKind { kOrgGroup = 0, kViewGroup = 1, kView = 2 };

    // Add mode, kind 0 (organisation group).
    explicit CVideoGroupAddDialog(QWidget* parent = nullptr);
    ~CVideoGroupAddDialog() override;

    // 0 organisation group, 1 view group, 2 saved view.
    void SetGroupKind(int kind);
    // Renames the group or view m_nID: titled as the menu entry that opens it ("LiveView.Edit Group",
    // "LiveView.Edit View" for kind 2), the OK button "LiveView.Rename", no Save and Continue button.
    // A view (kind 2) is named as a view: its field labelled "LiveView.View Name:", an empty name
    // refused with "LiveView.Please input a view name!", and the field shows the view's current name
    // when the dialog is first shown. Groups keep "LiveView.Groud Name:" and an empty field.
    void SetRenameMode();

    // Adds a group of the field's name: true when it was added. Views are never added here.
    bool AddStep();
    // Gives the group or view m_nID the field's name: true when done.
    bool RenameStep();

    int GroupKind() const { return m_kind; }
    bool IsAddMode() const { return m_addMode; }

    // The group or view to rename (rename callers set it before exec()); -1 names none.
    int m_nID = -1;

signals:
    // A view group was added or renamed, or a view renamed.
    void sig_updateView();

public slots:
    // OK: the add step in add mode, the rename step in rename mode; closes after a success.
    void slot_btnAdd();
    // Save and Continue: the add step, then the field is emptied whatever the outcome.
    void slot_btnSave();
    void slot_btnCancel();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void ShowHint(const QString& text);
    // The refusal of an empty name, as the kind names it.
    QString EmptyNameHint() const;
    // The title and OK button of the mode and kind.
    void ShowModeTexts();

    bool m_addMode = true;
    bool m_shownOnce = false; // the view's name was put in the field at the first show
    int m_kind = kOrgGroup;
    QLabel* m_labName = nullptr;
    QLineEdit* m_lineName = nullptr;
    QLabel* m_labHint = nullptr;
    QPushButton* m_btnSaveContinue = nullptr;
    QPushButton* m_btnOk = nullptr;
    QPushButton* m_btnCancel = nullptr;
};
