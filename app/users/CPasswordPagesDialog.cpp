/*
 * Sets up what the two password dialogs share: the inner form, the page stack and, on request, the
 * new-password block with its strength meter. The pages are added in order, so index 0 is the
 * new-password page and index 1 the questions page. BuildPasswordFields must run before grade() or
 * GradeChanged, since both use m_fields, which is empty until then.
 */
#include "CPasswordPagesDialog.h"

#include <QDialog>
#include <QLineEdit>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "LoginDialogParts.h"

CPasswordPagesDialog::CPasswordPagesDialog(QWidget* parent, const QSize& formSize, const char* holderName)
    : CTitleDialog(parent, true)
{
    QWidget* central = addInnerForm(formSize);
    m_stack = AddPageStack(central, holderName);
    m_passwordPage = new QWidget;
    m_passwordPage->setObjectName(QStringLiteral("page"));
    m_questionPage = new QWidget;
    m_questionPage->setObjectName(QStringLiteral("page_2"));
    m_stack->addWidget(m_passwordPage);
    m_stack->addWidget(m_questionPage);
}

CPasswordPagesDialog::~CPasswordPagesDialog() = default;

void CPasswordPagesDialog::BuildPasswordFields(QVBoxLayout* layout, int lineMinHeight)
{
    m_fields = std::make_unique<NewPasswordFields>(layout->parentWidget(), layout, lineMinHeight);
    connect(m_fields->passwordLine, &QLineEdit::textChanged, this, &CPasswordPagesDialog::GradeChanged);
}

void CPasswordPagesDialog::butCancel_click()
{
    reject();
}

void CPasswordPagesDialog::GradeChanged(const QString& text)
{
    m_fields->UpdateMeter(text);
}
