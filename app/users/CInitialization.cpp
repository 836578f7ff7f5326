#include "CInitialization.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QSpacerItem>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "CAppContext.h"
#include "CInformation.h"
#include "CInitLanguage.h"
#include "FirstRunStores.h"
#include "LoginRules.h"
#include "SecurityQuestions.h"
#include "TextKey.h"
#include "UserFieldLimits.h"

namespace {

QLabel* StepLabel(QWidget* page, const char* name, const QRect& geometry, const char* key,
                  const char* picture)
{
    auto* label = new QLabel(Translate(key), page);
    label->setObjectName(QLatin1String(name));
    label->setGeometry(geometry);
    QFont font = label->font();
    font.setPointSize(14);
    label->setFont(font);
    label->setAlignment(Qt::AlignCenter);
    label->setStyleSheet(QStringLiteral("border-image:url(\"%1%2\");font-size:14px;")
                             .arg(CAppContext::GetInstance()->strSkinPath, QLatin1String(picture)));
    return label;
}

QLabel* InformationIcon(QWidget* page, const char* name, const QRect& geometry)
{
    auto* label = new QLabel(page);
    label->setObjectName(QLatin1String(name));
    label->setGeometry(geometry);
    label->setPixmap(
        QPixmap(CAppContext::GetInstance()->strSkinPath + QStringLiteral("/TabImages/Information.png")));
    return label;
}

QLabel* ErrorLabel(QWidget* parent, const QString& name)
{
    auto* label = new QLabel(parent);
    label->setObjectName(name);
    label->setStyleSheet(QStringLiteral("color:red;"));
    QFont font = label->font();
    font.setPointSize(12);
    label->setFont(font);
    label->hide();
    return label;
}

QPushButton* Button(QWidget* page, const char* name, const QRect& geometry, const char* key)
{
    auto* button = new QPushButton(Translate(key), page);
    button->setObjectName(QLatin1String(name));
    button->setGeometry(geometry);
    return button;
}

} // namespace

CInitialization::CInitialization(QWidget* parent) : CTitleDialog(parent, true)
{
    QWidget* central = addInnerForm(QSize(600, 362));
    QWidget* holder = central->parentWidget();
    holder->setObjectName(QStringLiteral("CInitializationClass"));
    holder->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    m_stack = new QStackedWidget(central);
    m_stack->setObjectName(QStringLiteral("stackedWidget"));
    m_stack->setGeometry(0, 0, 661, 362);
    QFont font = m_stack->font();
    font.setPointSize(12);
    m_stack->setFont(font);

    // Page 0: the password of "admin".
    m_passwordPage = new QWidget;
    m_passwordPage->setObjectName(QStringLiteral("page"));
    StepLabel(m_passwordPage, "labSetting1", QRect(0, 0, 325, 41), TEXT_KEY("Login.1.Passward Setting"),
              "/Dialog/step1_check.png");
    StepLabel(m_passwordPage, "labProtecion1", QRect(258, 0, 321, 41),
              TEXT_KEY("Login.2.Passward Protection"), "/Dialog/step2_normal.png");
    InformationIcon(m_passwordPage, "labIcon", QRect(120, 60, 23, 23));
    auto* title =
        new QLabel(Translate("Login.Please set admin password at fiest installation!"), m_passwordPage);
    title->setObjectName(QStringLiteral("labTitle"));
    title->setGeometry(160, 60, 390, 21);
    auto* box = new QWidget(m_passwordPage);
    box->setObjectName(QStringLiteral("widget"));
    box->setGeometry(110, 90, 360, 241);
    auto* boxLayout = new QVBoxLayout(box);
    boxLayout->setSpacing(15);
    boxLayout->setContentsMargins(0, 0, 0, 0);
    m_fields = std::make_unique<NewPasswordFields>(box, boxLayout, 23);
    m_autoLogin = new QCheckBox(Translate("Login.Auto Login afterRegistration"), box);
    m_autoLogin->setObjectName(QStringLiteral("checkLogin"));
    boxLayout->addWidget(m_autoLogin);
    boxLayout->addSpacerItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));
    m_next = Button(m_passwordPage, "btnNext", QRect(380, 310, 75, 23), TEXT_KEY("Login.Next"));
    m_cancel = Button(m_passwordPage, "butCancel", QRect(480, 310, 75, 23), TEXT_KEY("Login.Cancel"));

    // Page 1: the security questions.
    m_questionPage = new QWidget;
    m_questionPage->setObjectName(QStringLiteral("page_2"));
    StepLabel(m_questionPage, "labSetting2", QRect(0, 0, 325, 41), TEXT_KEY("Login.1.Passward Setting"),
              "/Dialog/step1_normal.png");
    StepLabel(m_questionPage, "labProtecion2", QRect(258, 0, 331, 41),
              TEXT_KEY("Login.2.Passward Protection"), "/Dialog/step2_check.png");
    QLabel* icon2 = InformationIcon(m_questionPage, "labIcon2", QRect(50, 50, 23, 23));
    auto* title2 = new QLabel(Translate("Login.Please set security questions!"), m_questionPage);
    title2->setObjectName(QStringLiteral("labTitle2"));
    title2->setGeometry(80, 50, 401, 21);
    auto* box2 = new QWidget(m_questionPage);
    box2->setObjectName(QStringLiteral("widget_2"));
    // Wide enough for the longest question of the lists.
    box2->setGeometry(40, 70, 491, 241);
    auto* box2Layout = new QVBoxLayout(box2);
    box2Layout->setContentsMargins(0, 0, 0, 0);
    // Every entry carries a transparent 1 x 24 icon so that each row of the open list is 24 high.
    QPixmap rowHeight(1, 24);
    rowHeight.fill(Qt::transparent);
    const QIcon rowIcon(rowHeight);
    static const char* const kQuestionLabels[3] = {TEXT_KEY("Login.Question 1"), TEXT_KEY("Login.Question 2"),
                                                   TEXT_KEY("Login.Question 3")};
    for (int i = 0; i < kSecurityQuestions; ++i) {
        const QString n = QString::number(i + 1);
        auto* questionRow = new QHBoxLayout;
        auto* caption = new QLabel(Translate(kQuestionLabels[i]), box2);
        caption->setObjectName(QStringLiteral("labQuestion") + n);
        caption->setFixedWidth(75);
        m_questions[i] = new QComboBox(box2);
        m_questions[i]->setObjectName(QStringLiteral("comQuestion") + n);
        m_questions[i]->setMinimumHeight(23);
        m_questions[i]->setIconSize(QSize(1, 24));
        for (const char* key : kQuestionKeys[i])
            m_questions[i]->addItem(rowIcon, Translate(key));
        m_questions[i]->setCurrentIndex(0);
        questionRow->addWidget(caption);
        questionRow->addWidget(m_questions[i], 1);
        box2Layout->addLayout(questionRow);

        auto* answerRow = new QHBoxLayout;
        auto* answerCaption = new QLabel(Translate("Login.Answer"), box2);
        answerCaption->setObjectName(QStringLiteral("labAnswer") + n);
        answerCaption->setMinimumWidth(75);
        m_answers[i] = new QLineEdit(box2);
        m_answers[i]->setObjectName(QStringLiteral("lineAnswer") + n);
        m_answers[i]->setMinimumHeight(23);
        // Answers longer than this could not be enciphered into Config.ini.
        m_answers[i]->setValidator(new CUtf8LengthValidator(kMaxAnswerBytes, m_answers[i]));
        answerRow->addWidget(answerCaption);
        answerRow->addWidget(m_answers[i], 1);
        box2Layout->addLayout(answerRow);

        m_answerErrors[i] = ErrorLabel(box2, QStringLiteral("labError%1").arg(i + 3));
        box2Layout->addWidget(m_answerErrors[i]);
    }
    box2Layout->addStretch(1);
    // The question box starts just above the sign's lower edge: the sign stays whole on top.
    icon2->raise();
    m_finish = Button(m_questionPage, "btnOk", QRect(440, 310, 75, 23), TEXT_KEY("Login.finsh"));

    m_stack->addWidget(m_passwordPage);
    m_stack->addWidget(m_questionPage);
    m_stack->setCurrentWidget(m_passwordPage);

    setTitle(Translate("Login.Initialization"));
    connect(m_fields->passwordLine, &QLineEdit::textChanged, this, &CInitialization::GradeChanged);
    connect(m_next, &QPushButton::clicked, this, &CInitialization::butNext_click);
    connect(m_cancel, &QPushButton::clicked, this, &CInitialization::butCancel_click);
    connect(m_finish, &QPushButton::clicked, this, &CInitialization::butFinsh_click);
    // Enter confirms the page shown: Next here, Finish on the questions page.
    m_next->setDefault(true);
    m_fields->passwordLine->setFocus();
}

CInitialization::~CInitialization() = default;

int CInitialization::ExecWizard()
{
    return exec();
}

void CInitialization::butNext_click()
{
    if (!m_fields->Check())
        return;
    m_stack->setCurrentWidget(m_questionPage);
    m_finish->setDefault(true);
    m_answers[0]->setFocus();
}

void CInitialization::butCancel_click()
{
    reject();
}

void CInitialization::butFinsh_click()
{
    FirstRunInput input;
    input.password = m_fields->Password();
    for (int i = 0; i < kSecurityQuestions; ++i) {
        input.questions[i] = m_questions[i]->currentText();
        input.answers[i] = m_answers[i]->text();
    }
    const int empty = FirstEmptyAnswer(input.answers);
    if (empty >= 0) {
        for (int i = 0; i < kSecurityQuestions; ++i) {
            if (i == empty)
                m_answerErrors[i]->setText(Translate("Login.Please fill in answer!"));
            m_answerErrors[i]->setVisible(i == empty);
        }
        return;
    }

    QString error;
    if (!WriteFirstRunStores(input, &error)) {
        qWarning("first run: %s", qPrintable(error));
        CInformation box(this);
        box.setText(Translate("Login.The settings could not be saved:") + QLatin1Char('\n') + error);
        box.exec();
        return;
    }

    CAppContext* ctx = CAppContext::GetInstance();
    ctx->LoadConfig();
    if (m_autoLogin->isChecked()) {
        // The same login as the login dialog's: admin with every menu right (from the user record
        // just written) and every channel.
        ctx->bShowLoginAfterWizard = false;
        ApplyLogin(QStringLiteral("admin"));
    } else {
        ctx->bShowLoginAfterWizard = true;
    }
    accept();
}

void CInitialization::GradeChanged(const QString& text)
{
    m_fields->UpdateMeter(text);
}
