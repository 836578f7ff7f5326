#include "CForgotpwd.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "CAppContext.h"
#include "CInitLanguage.h"
#include "LoginRules.h"
#include "SecurityQuestions.h"
#include "TextKey.h"
#include "UserFieldLimits.h"
#include "XMLUserInfo.h"

namespace {

const QString kAdmin = QStringLiteral("admin");

QPushButton* Button(QWidget* page, const char* name, const QRect& geometry, const char* key)
{
    auto* button = new QPushButton(Translate(key), page);
    button->setObjectName(QLatin1String(name));
    button->setGeometry(geometry);
    return button;
}

} // namespace

CForgotpwd::CForgotpwd(QWidget* parent) : CTitleDialog(parent, true)
{
    QWidget* central = addInnerForm(QSize(541, 357));
    QWidget* holder = central->parentWidget();
    holder->setObjectName(QStringLiteral("CForgotpwdClass"));
    // The pages lie at fixed places: the form takes the whole content area.
    holder->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    m_stack = new QStackedWidget(central);
    m_stack->setObjectName(QStringLiteral("stackedWidget"));
    m_stack->setGeometry(0, 0, 661, 362);
    QFont font = m_stack->font();
    font.setPointSize(12);
    m_stack->setFont(font);

    const QString skin = CAppContext::GetInstance()->strSkinPath;

    // Page 0: the new password.
    m_passwordPage = new QWidget;
    m_passwordPage->setObjectName(QStringLiteral("page"));
    auto* icon = new QLabel(m_passwordPage);
    icon->setObjectName(QStringLiteral("labIcon"));
    icon->setGeometry(100, 40, 23, 23);
    icon->setPixmap(QPixmap(skin + QStringLiteral("/TabImages/Information.png")));
    auto* title =
        new QLabel(Translate("Login.Please set admin password at fiest installation!"), m_passwordPage);
    title->setObjectName(QStringLiteral("labTitle"));
    title->setGeometry(140, 40, 390, 21);
    auto* box = new QWidget(m_passwordPage);
    box->setObjectName(QStringLiteral("widget"));
    box->setGeometry(100, 80, 360, 191);
    auto* boxLayout = new QVBoxLayout(box);
    boxLayout->setSpacing(15);
    boxLayout->setContentsMargins(0, 0, 0, 0);
    m_fields = std::make_unique<NewPasswordFields>(box, boxLayout, 0);
    m_ok = Button(m_passwordPage, "btnOk", QRect(400, 310, 75, 23), TEXT_KEY("Login.OK"));

    // Page 1: the questions, shown first.
    m_questionPage = new QWidget;
    m_questionPage->setObjectName(QStringLiteral("page_2"));
    auto* icon2 = new QLabel(m_questionPage);
    icon2->setObjectName(QStringLiteral("labIcon2"));
    icon2->setGeometry(50, 30, 23, 23);
    auto* title2 = new QLabel(Translate("Login.Please answer these security questions!"), m_questionPage);
    title2->setObjectName(QStringLiteral("labTitle2"));
    title2->setGeometry(80, 30, 401, 21);
    auto* box2 = new QWidget(m_questionPage);
    box2->setObjectName(QStringLiteral("widget_2"));
    box2->setGeometry(40, 60, 451, 251);
    auto* box2Layout = new QVBoxLayout(box2);
    box2Layout->setContentsMargins(0, 0, 0, 0);
    static const char* const kQuestionLabels[3] = {TEXT_KEY("Login.Question 1"), TEXT_KEY("Login.Question 2"),
                                                   TEXT_KEY("Login.Question 3")};
    const StoredQuestions stored = ReadStoredQuestions(CAppContext::GetInstance()->ConfigPath());
    for (int i = 0; i < 3; ++i) {
        const QString n = QString::number(i + 1);
        auto* questionRow = new QHBoxLayout;
        auto* caption = new QLabel(Translate(kQuestionLabels[i]), box2);
        caption->setObjectName(QStringLiteral("labQuestion") + n);
        caption->setFixedWidth(75);
        // The stored question is shown as the wizard stored it (already translated then).
        m_questions[i] = new QLabel(stored.questions[i], box2);
        m_questions[i]->setObjectName(QStringLiteral("labQuestion") + n + n);
        questionRow->addWidget(caption);
        questionRow->addWidget(m_questions[i], 1);
        box2Layout->addLayout(questionRow);

        auto* answerRow = new QHBoxLayout;
        auto* answerCaption = new QLabel(Translate("Login.Answer"), box2);
        answerCaption->setObjectName(QStringLiteral("labAnswer") + n);
        answerCaption->setMinimumWidth(75);
        m_answers[i] = new QLineEdit(box2);
        m_answers[i]->setObjectName(QStringLiteral("lineAnswer") + n);
        // Answers longer than this could not be enciphered and compared.
        m_answers[i]->setValidator(new CUtf8LengthValidator(kMaxAnswerBytes, m_answers[i]));
        answerRow->addWidget(answerCaption);
        answerRow->addWidget(m_answers[i], 1);
        box2Layout->addLayout(answerRow);
    }
    m_answerError = new QLabel(box2);
    m_answerError->setObjectName(QStringLiteral("labError"));
    m_answerError->setStyleSheet(QStringLiteral("color:red;"));
    box2Layout->addWidget(m_answerError);
    m_next = Button(m_questionPage, "btnNext", QRect(330, 310, 75, 23), TEXT_KEY("Login.Next"));
    m_cancel = Button(m_questionPage, "butCancel", QRect(450, 310, 75, 23), TEXT_KEY("Login.Cancel"));

    m_stack->addWidget(m_passwordPage);
    m_stack->addWidget(m_questionPage);
    m_stack->setCurrentWidget(m_questionPage);

    setTitle(Translate("Login.Password Reset"));
    connect(m_fields->passwordLine, &QLineEdit::textChanged, this, &CForgotpwd::GradeChanged);
    connect(m_next, &QPushButton::clicked, this, &CForgotpwd::butNext_click);
    connect(m_cancel, &QPushButton::clicked, this, &CForgotpwd::butCancel_click);
    connect(m_ok, &QPushButton::clicked, this, &CForgotpwd::butOK_click);
    // Enter confirms the page shown: Next here, OK on the new-password page.
    m_next->setDefault(true);
}

CForgotpwd::~CForgotpwd() = default;

void CForgotpwd::butNext_click()
{
    const StoredQuestions stored = ReadStoredQuestions(CAppContext::GetInstance()->ConfigPath());
    const ThreeTexts typed{m_answers[0]->text(), m_answers[1]->text(), m_answers[2]->text()};
    const AnswerCheck check = CheckAnswers(typed, stored.answers);
    if (check.verdict != AnswerVerdict::Match) {
        m_answerError->setText(Translate(check.messageKey));
        return;
    }
    m_stack->setCurrentWidget(m_passwordPage);
    m_ok->setDefault(true);
    m_fields->passwordLine->setFocus();
}

void CForgotpwd::butCancel_click()
{
    reject();
}

void CForgotpwd::butOK_click()
{
    if (!m_fields->Check())
        return;
    QString hex;
    const bool stored =
        EncipherOwnedText(m_fields->Password(), kAdmin, &hex) && XMLUserInfo::ChangePassword(kAdmin, hex);
    if (!stored) {
        // The old password still holds: say so and stay, so the operator can try again or cancel.
        m_fields->ShowConfirmError(Translate("Login.The new password could not be saved!"));
        return;
    }
    accept();
}

void CForgotpwd::GradeChanged(const QString& text)
{
    m_fields->UpdateMeter(text);
}
