/*
 * Builds the login information dialog and its group list, and holds the values it returns. Its
 * helpers create the credential fields, labels and buttons with fixed sizes and object names. The
 * constructor lays them out, fills the group combo through AddGroupItems and, when the application
 * context asks for it, pre-fills the credentials. Ok checks the user name with LoginInfoRules, and
 * only when it passes copies the three values into members that the getters return after exec().
 */
#include "CDeviceLogindialog.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "CAppContext.h"
#include "CInitLanguage.h"
#include "ComboRowIcon.h"
#include "LoginInfoRules.h"
#include "TextKey.h"
#include "Utf8LengthValidator.h"

namespace {

QLineEdit* CredentialEdit(QWidget* parent, const char* name, bool password)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setFixedWidth(130);
    // The validator counts UTF-8 bytes, not characters: with a limit of N bytes, a name of
    // two-byte characters stops at N/2 characters.
    edit->setValidator(new CUtf8LengthValidator(LoginInfoRules::kMaxCredentialBytes, edit));
    if (password)
        edit->setEchoMode(QLineEdit::Password);
    return edit;
}

QLabel* FormLabel(QWidget* parent, const char* name, const char* key)
{
    auto* label = new QLabel(Translate(key), parent);
    label->setObjectName(QString::fromLatin1(name));
    return label;
}

QPushButton* FormButton(QWidget* parent, const char* name, const char* key)
{
    auto* button = new QPushButton(Translate(key), parent);
    button->setObjectName(QString::fromLatin1(name));
    // 75 x 23, wider when a translated text (with its icon) needs it.
    button->setFixedHeight(23);
    button->setMinimumWidth(75);
    button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    return button;
}

} // namespace

CDeviceLogindialog::CDeviceLogindialog(QWidget* parent) : CTitleDialog(parent)
{
    QWidget* form = addInnerForm(QSize(265, 170));
    form->setObjectName(QStringLiteral("CDeviceLogindialog"));
    auto* outer = new QVBoxLayout(form);
    outer->setSpacing(6);
    outer->setContentsMargins(9, 9, 9, 9);
    auto* grid = new QGridLayout;
    grid->setSpacing(6);
    grid->setContentsMargins(10, 10, 10, 10);
    m_lineUserName = CredentialEdit(form, "lineUserName", false);
    m_labHintUserName = new QLabel(form);
    m_labHintUserName->setObjectName(QStringLiteral("labHintUserName"));
    // The hint has its own grid row below the user name; it stays hidden until Ok finds a problem.
    m_labHintUserName->hide();
    m_linePassword = CredentialEdit(form, "linePassword", true);
    m_cmbGroup = new QComboBox(form);
    m_cmbGroup->setObjectName(QStringLiteral("cmbGroup"));
    m_cmbGroup->setFixedWidth(130);
    grid->addWidget(FormLabel(form, "labUserName", TEXT_KEY("Device.User name:")), 0, 0);
    grid->addWidget(m_lineUserName, 0, 1);
    grid->addWidget(m_labHintUserName, 1, 1);
    grid->addWidget(FormLabel(form, "labPassword", TEXT_KEY("Device.Password:")), 2, 0);
    grid->addWidget(m_linePassword, 2, 1);
    grid->addWidget(FormLabel(form, "labDeviceGroup", TEXT_KEY("Device.Group Name:")), 3, 0);
    grid->addWidget(m_cmbGroup, 3, 1);
    outer->addLayout(grid);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(6);
    buttons->addStretch();
    QPushButton* ok = FormButton(form, "btnOk", TEXT_KEY("Device.Ok"));
    QPushButton* cancel = FormButton(form, "btnCancel", TEXT_KEY("Device.Cancel"));
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    outer->addLayout(buttons);

    setTitle(Translate("Device.Login information"));
    resize(250, 150);
    // Group 0 is passed with clearFirst true, so the combo lists group 0 and every group below it,
    // from an empty list.
    AddGroupItems(0, m_cmbGroup, true);
    const CAppContext* context = CAppContext::GetInstance();
    if (context->bAutoFill) {
        // Cut like a typed text, so that a longer default is never stored cut elsewhere.
        m_lineUserName->setText(CutToUtf8Bytes(context->strDevUserName, LoginInfoRules::kMaxCredentialBytes));
        m_linePassword->setText(CutToUtf8Bytes(context->strDevPassWord, LoginInfoRules::kMaxCredentialBytes));
    }
    connect(cancel, &QPushButton::clicked, this, &CDeviceLogindialog::btnCancel_click);
    connect(ok, &QPushButton::clicked, this, &CDeviceLogindialog::btnOk_click);
    // Ok as the default button lets Enter in either field run the same check as a click.
    ok->setDefault(true);
}

CDeviceLogindialog::~CDeviceLogindialog() = default;

void CDeviceLogindialog::AddGroupItems(int groupId, QComboBox* combo, bool clearFirst)
{
    // With clearFirst false the groups are appended after the items already in the combo.
    if (clearFirst)
        combo->clear();
    // The row height is set before any item is added, and every row gets the same icon.
    SetComboRowHeight(combo);
    const QIcon icon = ComboRowIcon();
    for (const LoginInfoRules::GroupItem& group : LoginInfoRules::GroupItems(groupId))
        combo->addItem(icon, group.name, QVariant(qlonglong(group.id)));
}

void CDeviceLogindialog::btnOk_click()
{
    // CheckUserName returns a text key for the problem, or null when the name passes; the password
    // is not checked.
    if (const char* problem = LoginInfoRules::CheckUserName(m_lineUserName->text())) {
        m_labHintUserName->setText(Translate(problem));
        m_labHintUserName->show();
        return;
    }
    // A hint from an earlier failed press is hidden once the name passes.
    m_labHintUserName->hide();
    m_userName = m_lineUserName->text();
    m_password = m_linePassword->text();
    // With no item selected (an empty combo, index -1) the group id falls back to 0 instead of
    // reading empty item data.
    m_groupId = m_cmbGroup->currentIndex() < 0 ? 0 : int(m_cmbGroup->currentData().toLongLong());
    accept();
}

void CDeviceLogindialog::btnCancel_click()
{
    reject();
}
