#pragma once
// The login information dialog: before the LAN search adds the devices ticked in its result table,
// it asks once for the user name and password all of them are stored with and for the group they go
// into. It returns the three values and does nothing else.
//
// The caller builds it without parent and runs it with exec(); after Accepted it reads userName(),
// password() and groupId(). Ok refuses an empty user name with a hint below the field and stays open;
// Cancel, the title bar's close button and Escape reject. The user name and password fields take at
// most LoginInfoRules::kMaxCredentialBytes of UTF-8 (the stored fields' size), so what is typed is
// stored whole.
//
// GUI thread only.
#include "CTitleDialog.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

class CDeviceLogindialog : public CTitleDialog {
    Q_OBJECT
public:
    explicit CDeviceLogindialog(QWidget* parent = nullptr);
    ~CDeviceLogindialog() override;

    // Empty and 0 until Ok accepted the dialog.
    QString userName() const { return m_userName; }
    QString password() const { return m_password; }
    int groupId() const { return m_groupId; }

    // Fills combo with group groupId and all groups below it (depth first); clears it first when asked.
    static void AddGroupItems(int groupId, QComboBox* combo, bool clearFirst);

public slots:
    void btnOk_click();
    void btnCancel_click();

private:
    QLineEdit* m_lineUserName = nullptr;
    QLineEdit* m_linePassword = nullptr;
    QLabel* m_labHintUserName = nullptr;
    QComboBox* m_cmbGroup = nullptr;
    QString m_userName;
    QString m_password;
    int m_groupId = 0;
};
