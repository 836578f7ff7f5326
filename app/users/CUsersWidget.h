#pragma once
// The users and roles page (page type 11): on the left the tree of roles and their users with the
// add-role, add-user and delete buttons and a search line; on the right two stacked pages, the
// read-only info page of the selected role or user and the edit page on which a role or user is
// added or edited: name, role, password with strength bars, remark, menu-rights check boxes and the
// channel rights of five right kinds (only Preview and Playback are offered to the operator).
//
// The page keeps no copy of roles or users: every display reads the role and user stores anew, by
// the name of the tree's current item, and every change is written to them at once (the rules are
// in UserEditRules.h, the mask in MenuRights.h). While the edit page shows, the left column is
// disabled, so the current item names what is being edited. The built-in "admin" role and user are
// never deleted, show every channel right, and have their name, remark and rights locked.
//
// Created once by the page registry without parent; lives until the program ends. GUI thread only.
#include <QList>
#include <QWidget>

#include "ChannelRights.h"

class CPasswordlineEdit;
class CSearchEdit;
class CUserDeviceTree;
class CUsertreewidget;
class FlowLayout;
class QCheckBox;
class QComboBox;
class QFrame;
class QGridLayout;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QTextEdit;
class QTreeWidgetItem;
class QVBoxLayout;

// The page's form: every widget the page and its style sheet ("/usersheet.qss") address by name.
struct CUserClass {
    QVBoxLayout* verticalLayout_5 = nullptr;
    QWidget* UserWidget = nullptr;
    QGridLayout* gridLayout_3 = nullptr;
    // Left column.
    QWidget* wndLeftContainer = nullptr;
    QLabel* labTitle = nullptr;
    QPushButton* btnAddRole = nullptr;
    QPushButton* btnAddUser = nullptr;
    QPushButton* btnDel = nullptr;
    CSearchEdit* lineSearch = nullptr;
    CUsertreewidget* userstree = nullptr;
    // Right column.
    QWidget* wndRightContainer = nullptr;
    QLabel* labTitle_2 = nullptr;
    QStackedWidget* stackedRight = nullptr;
    // Info page.
    QWidget* page = nullptr;
    QLabel *labName_1 = nullptr, *linename_1 = nullptr, *labRole_1 = nullptr, *lineRole_1 = nullptr;
    QLabel *labRemake_1 = nullptr, *lineRemark_1 = nullptr, *labMenuRight_1 = nullptr,
           *labChannel_1 = nullptr;
    QWidget* wndRight_1 = nullptr;
    QFrame* frame_1 = nullptr;
    QPushButton *btnPreview_1 = nullptr, *btnPlayback_1 = nullptr, *btnBackup_1 = nullptr,
                *btnPTZ_1 = nullptr, *btnEfocus_1 = nullptr;
    QStackedWidget* stackedChannel_1 = nullptr;
    CUserDeviceTree *Preview_1 = nullptr, *Playback_1 = nullptr, *Backup_1 = nullptr, *PTZ_1 = nullptr,
                    *Efocus_1 = nullptr;
    // Edit page.
    QWidget* page_2 = nullptr;
    QLabel *labName_2 = nullptr, *labRole_2 = nullptr, *labPassword_2 = nullptr, *labConfirm_2 = nullptr;
    QLabel *labGrade1_2 = nullptr, *labGrade2_2 = nullptr, *labGrade3_2 = nullptr;
    QLabel *labRemark_2 = nullptr, *labMenuRight_2 = nullptr, *labChannel_2 = nullptr;
    QLineEdit* lineName_2 = nullptr;
    QComboBox* comRole_2 = nullptr;
    CPasswordlineEdit *linePassword_2 = nullptr, *lineConfirm_2 = nullptr;
    QTextEdit* lineRemark_2 = nullptr;
    QCheckBox* checkRightAll_2 = nullptr;
    QWidget* wndRight_2 = nullptr;
    QFrame* frame_2 = nullptr;
    QPushButton *btnPreview_2 = nullptr, *btnPlayback_2 = nullptr, *btnBackup_2 = nullptr,
                *btnPTZ_2 = nullptr, *btnEfocus_2 = nullptr;
    QStackedWidget* stackedChannel_2 = nullptr;
    CUserDeviceTree *Preview_2 = nullptr, *Playback_2 = nullptr, *Backup_2 = nullptr, *PTZ_2 = nullptr,
                    *Efocus_2 = nullptr;
    QPushButton *btnSave = nullptr, *btnCancel = nullptr;

    void setupUi(QWidget* page);
};

class CUsersWidget : public QWidget {
    Q_OBJECT
public:
    explicit CUsersWidget(QWidget* parent = nullptr);
    ~CUsersWidget() override;

    // The form, for the page's own files and for tests.
    CUserClass ui;

    int editMode() const { return m_editMode; }
    bool passwordUnchanged() const { return m_passwordUnchanged; }
    int passwordGrade() const { return m_passwordGrade; }
    const QList<QLabel*>& menuLabels() const { return m_menuLabels; }
    const QList<QCheckBox*>& menuChecks() const { return m_menuChecks; }
    // The five rights trees of a page (1 info, 2 edit), by right kind.
    QList<CUserDeviceTree*> rightsTrees(int page) const;

public slots:
    void Updatewidgetedit();
    void Updatewidget();
    void Updatelistcheck(int);
    void stateCheckAll();
    void onStateChanged(int state);
    void GradeChanged(QString qstr);
    void clearPassword();
    void addRole();
    void addUser();
    void deleteRoleOrUser();
    void quit();
    void save();
    void slo_drop(QTreeWidgetItem* child, QTreeWidgetItem* father);
    void btnclick();

private:
    void LoadUserTree();
    void SelectRightKind(int kind);
    // Menu check boxes of the edit page for these bits, each checked when checked has its bit.
    void BuildMenuChecks(const QList<int>& bits, int checked);
    void ClearMenuChecks();
    // The mask of the checked menu boxes.
    int CheckedMenuMask() const;
    // The channel rights checked in the five edit trees, merged.
    void CollectChannelRights(ChannelRightsMap& out) const;
    void FillTrees(int page, int editable, const ChannelRightsMap& available,
                   const ChannelRightsMap& checked);
    void FillRoleList(const QString& preselect);
    // Common start of the four edit tasks.
    void BeginEdit(const QString& title, bool user);
    void SetUserWidgetsVisible(bool visible);
    void LeaveEditPage();
    void PaintGradeBars(int grade);
    // A modal message box: 1 when accepted. withCancel asks a question.
    int ShowMessage(const QString& text, bool withCancel);
    QString CurrentName() const;
    bool CurrentIsUser() const;
    // The channel map of a role (by name); the "admin" marker for the role "admin".
    ChannelRightsMap RoleAvailableMap(const QString& role) const;

    // The info page for the tree's current item, unless it already shows that item.
    void ShowInfoOfCurrent();

    // The item the info page shows (null for none); compared only, never dereferenced.
    const QTreeWidgetItem* m_infoItem = nullptr;
    QList<QLabel*> m_menuLabels;
    QList<QCheckBox*> m_menuChecks;
    FlowLayout* m_infoFlow = nullptr;
    FlowLayout* m_editFlow = nullptr;
    const ChannelRightsMap m_allChannels = ChannelRights::AllChannels();
    const ChannelRightsMap m_noChannels = ChannelRights::NoChannels();
    bool m_passwordUnchanged = false;
    int m_editMode = 0;
    int m_passwordGrade = 0;
    bool m_roleListConnected = false;
};
