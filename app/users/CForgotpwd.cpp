/*
 * Builds the two pages of the "admin" password reset on the shared CPasswordPagesDialog base. The
 * question page, shown first, shows the questions stored in the configuration, each above its
 * answer field; the password page holds the base's password fields. Next reads the stored answers
 * from the configuration path again and passes them to CheckAnswers; on a match it turns to the
 * password page and moves the default button there. OK checks the fields, enciphers the password
 * for "admin" and writes it through XMLUserInfo, and it accepts only when both steps succeed.
 */
#include "CForgotpwd.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "CAppContext.h"
#include "CInitLanguage.h"
#include "LoginDialogParts.h"
#include "LoginRules.h"
#include "SecurityQuestions.h"
#include "TextKey.h"
#include "XMLUserInfo.h"

namespace {

// The one user this dialog changes: it is passed to EncipherOwnedText with the password and names
// the record that ChangePassword rewrites.
const QString kAdmin = QStringLiteral("admin");

} // namespace

CForgotpwd::CForgotpwd(QWidget* parent) : CPasswordPagesDialog(parent, QSize(541, 357), "CForgotpwdClass")
{
    // Page 0: the new password.
    InformationIcon(m_passwordPage, "labIcon", QRect(100, 40, 23, 23));
    auto* title =
        new QLabel(Translate("Login.Please set admin password at fiest installation!"), m_passwordPage);
    title->setObjectName(QStringLiteral("labTitle"));
    title->setGeometry(140, 40, 390, 21);
    QVBoxLayout* boxLayout = PageBox(m_passwordPage, "widget", QRect(100, 80, 360, 191));
    boxLayout->setSpacing(15);
    BuildPasswordFields(boxLayout, 0);
    m_ok = PageButton(m_passwordPage, "btnOk", QRect(400, 310, 75, 23), TEXT_KEY("Login.OK"));

    // Page 1: the questions, shown first.
    auto* icon2 = new QLabel(m_questionPage);
    icon2->setObjectName(QStringLiteral("labIcon2"));
    icon2->setGeometry(50, 30, 23, 23);
    auto* title2 = new QLabel(Translate("Login.Please answer these security questions!"), m_questionPage);
    title2->setObjectName(QStringLiteral("labTitle2"));
    title2->setGeometry(80, 30, 401, 21);
    QVBoxLayout* box2Layout = PageBox(m_questionPage, "widget_2", QRect(40, 60, 451, 251));
    // The file is read here only for the question labels; butNext_click reads it again, so the
    // answers compared are the ones on disk when Next is pressed.
    const StoredQuestions stored = ReadStoredQuestions(CAppContext::GetInstance()->ConfigPath());
    for (int i = 0; i < kSecurityQuestions; ++i) {
        // The stored question is shown as the wizard stored it (already translated then).
        m_questions[i] = new QLabel(stored.questions[i]);
        m_questions[i]->setObjectName(QStringLiteral("labQuestion%1%1").arg(i + 1));
        m_answers[i] = AddQuestionRows(box2Layout, i, m_questions[i], 0);
    }
    m_answerError = ErrorLabel(box2Layout->parentWidget(), QStringLiteral("labError"));
    m_answerError->show(); // empty until Next finds something to say
    box2Layout->addWidget(m_answerError);
    m_next = PageButton(m_questionPage, "btnNext", QRect(330, 310, 75, 23), TEXT_KEY("Login.Next"));
    m_cancel = PageButton(m_questionPage, "butCancel", QRect(450, 310, 75, 23), TEXT_KEY("Login.Cancel"));

    // Without this call the stack would show the page that was added to it first; here the
    // questions must come before the password.
    m_stack->setCurrentWidget(m_questionPage);

    setTitle(Translate("Login.Password Reset"));
    connect(m_next, &QPushButton::clicked, this, &CForgotpwd::butNext_click);
    connect(m_cancel, &QPushButton::clicked, this, &CPasswordPagesDialog::butCancel_click);
    connect(m_ok, &QPushButton::clicked, this, &CForgotpwd::butOK_click);
    // Enter confirms the page shown: Next here, OK on the new-password page.
    m_next->setDefault(true);
}

CForgotpwd::~CForgotpwd() = default;

void CForgotpwd::butNext_click()
{
    const StoredQuestions stored = ReadStoredQuestions(CAppContext::GetInstance()->ConfigPath());
    const ThreeTexts typed{m_answers[0]->text(), m_answers[1]->text(), m_answers[2]->text()};
    // Every verdict other than Match keeps the page shown and puts the translated message chosen
    // by CheckAnswers into the error label.
    const AnswerCheck check = CheckAnswers(typed, stored.answers);
    if (check.verdict != AnswerVerdict::Match) {
        m_answerError->setText(Translate(check.messageKey));
        return;
    }
    // Making OK the default as well means Enter on the new page stores the password instead of
    // firing Next, which is now on the hidden page.
    m_stack->setCurrentWidget(m_passwordPage);
    m_ok->setDefault(true);
    m_fields->passwordLine->setFocus();
}

void CForgotpwd::butOK_click()
{
    // Failing fields leave the dialog on this page, and nothing is enciphered or written.
    if (!m_fields->Check())
        return;
    QString hex;
    // Short-circuit: when enciphering fails, ChangePassword is never called, and either failure
    // leaves stored false, so no partial write is reported as success.
    const bool stored =
        EncipherOwnedText(m_fields->Password(), kAdmin, &hex) && XMLUserInfo::ChangePassword(kAdmin, hex);
    if (!stored) {
        // The old password still holds: say so and stay, so the operator can try again or cancel.
        m_fields->ShowConfirmError(Translate("Login.The new password could not be saved!"));
        return;
    }
    accept();
}
