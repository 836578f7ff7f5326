/*
 * Builds the first-run wizard on CPasswordPagesDialog. The password page holds two step banners,
 * the shared password fields and the auto-login box. The questions page holds one combo box of
 * translated questions per answer field, with an error label under each. Next checks the password
 * fields and turns to the questions. Finish gathers the password, the chosen question texts and
 * the answers into a FirstRunInput and stops while an answer is empty. It writes the input with
 * WriteFirstRunStores and reloads the context's configuration. Then it either applies the "admin"
 * login at once or sets bShowLoginAfterWizard for the login dialog.
 */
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
#include "LoginDialogParts.h"
#include "LoginRules.h"
#include "SecurityQuestions.h"
#include "TextKey.h"
#include "UserFieldLimits.h"

namespace {

// A step banner: the translated key is centred in 14-point type over a picture whose path is the
// context's skin path followed by the given relative path, so each picture must exist under every
// skin.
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

} // namespace

CInitialization::CInitialization(QWidget* parent)
    : CPasswordPagesDialog(parent, QSize(600, 362), "CInitializationClass")
{
    // Page 0: the password of "admin".
    StepLabel(m_passwordPage, "labSetting1", QRect(0, 0, 325, 41), TEXT_KEY("Login.1.Passward Setting"),
              "/Dialog/step1_check.png");
    // The page's own step uses the _check picture and the other step uses _normal; the questions
    // page swaps them to mark step 2.
    StepLabel(m_passwordPage, "labProtecion1", QRect(258, 0, 321, 41),
              TEXT_KEY("Login.2.Passward Protection"), "/Dialog/step2_normal.png");
    InformationIcon(m_passwordPage, "labIcon", QRect(120, 60, 23, 23));
    auto* title =
        new QLabel(Translate("Login.Please set admin password at fiest installation!"), m_passwordPage);
    title->setObjectName(QStringLiteral("labTitle"));
    title->setGeometry(160, 60, 390, 21);
    QVBoxLayout* boxLayout = PageBox(m_passwordPage, "widget", QRect(110, 90, 360, 241));
    boxLayout->setSpacing(15);
    QWidget* box = boxLayout->parentWidget();
    BuildPasswordFields(boxLayout, 23);
    m_autoLogin = new QCheckBox(Translate("Login.Auto Login afterRegistration"), box);
    m_autoLogin->setObjectName(QStringLiteral("checkLogin"));
    boxLayout->addWidget(m_autoLogin);
    boxLayout->addSpacerItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));
    m_next = PageButton(m_passwordPage, "btnNext", QRect(380, 310, 75, 23), TEXT_KEY("Login.Next"));
    m_cancel = PageButton(m_passwordPage, "butCancel", QRect(480, 310, 75, 23), TEXT_KEY("Login.Cancel"));

    // Page 1: the security questions.
    StepLabel(m_questionPage, "labSetting2", QRect(0, 0, 325, 41), TEXT_KEY("Login.1.Passward Setting"),
              "/Dialog/step1_normal.png");
    StepLabel(m_questionPage, "labProtecion2", QRect(258, 0, 331, 41),
              TEXT_KEY("Login.2.Passward Protection"), "/Dialog/step2_check.png");
    QLabel* icon2 = InformationIcon(m_questionPage, "labIcon2", QRect(50, 50, 23, 23));
    auto* title2 = new QLabel(Translate("Login.Please set security questions!"), m_questionPage);
    title2->setObjectName(QStringLiteral("labTitle2"));
    title2->setGeometry(80, 50, 401, 21);
    // Wide enough for the longest question of the lists.
    QVBoxLayout* box2Layout = PageBox(m_questionPage, "widget_2", QRect(40, 70, 491, 241));
    QWidget* box2 = box2Layout->parentWidget();
    // Every entry carries a transparent 1 x 24 icon so that each row of the open list is 24 high.
    QPixmap rowHeight(1, 24);
    rowHeight.fill(Qt::transparent);
    const QIcon rowIcon(rowHeight);
    for (int i = 0; i < kSecurityQuestions; ++i) {
        m_questions[i] = new QComboBox;
        m_questions[i]->setObjectName(QStringLiteral("comQuestion%1").arg(i + 1));
        m_questions[i]->setMinimumHeight(23);
        m_questions[i]->setIconSize(QSize(1, 24));
        // The entries are translated when the wizard is built, so currentText later stores the
        // question in the language active during this run.
        for (const char* key : kQuestionKeys[i])
            m_questions[i]->addItem(rowIcon, Translate(key));
        // Each combo starts on its first question, so Finish always reads a question text even
        // when the operator changes nothing.
        m_questions[i]->setCurrentIndex(0);
        m_answers[i] = AddQuestionRows(box2Layout, i, m_questions[i], 23);
        // The names run from labError3 to labError5: i = 0 gives "labError3".
        m_answerErrors[i] = ErrorLabel(box2, QStringLiteral("labError%1").arg(i + 3));
        box2Layout->addWidget(m_answerErrors[i]);
        // The message goes once its answer is filled in.
        QLabel* error = m_answerErrors[i];
        // The message is only hidden here: clearing the answer again does not bring it back; only
        // the next Finish does. Because the connection's context is the label, the connection ends
        // with the label.
        connect(m_answers[i], &QLineEdit::textChanged, error, [error](const QString& text) {
            if (!text.isEmpty())
                error->hide();
        });
    }
    box2Layout->addStretch(1);
    // The question box starts just above the sign's lower edge: the sign stays whole on top.
    icon2->raise();
    m_finish = PageButton(m_questionPage, "btnOk", QRect(440, 310, 75, 23), TEXT_KEY("Login.finsh"));

    m_stack->setCurrentWidget(m_passwordPage);

    setTitle(Translate("Login.Initialization"));
    connect(m_next, &QPushButton::clicked, this, &CInitialization::butNext_click);
    connect(m_cancel, &QPushButton::clicked, this, &CPasswordPagesDialog::butCancel_click);
    connect(m_finish, &QPushButton::clicked, this, &CInitialization::butFinsh_click);
    // Enter confirms the page shown: Next here, Finish on the questions page.
    m_next->setDefault(true);
    // The wizard opens on the password page, so the first key press goes into the password field.
    m_fields->passwordLine->setFocus();
}

CInitialization::~CInitialization() = default;

int CInitialization::ExecWizard()
{
    return exec();
}

void CInitialization::butNext_click()
{
    // A failed check keeps the password page shown and leaves the questions page untouched.
    if (!m_fields->Check())
        return;
    m_stack->setCurrentWidget(m_questionPage);
    // Finish becomes the default so that Enter on the questions page finishes instead of firing
    // Next on the hidden page.
    m_finish->setDefault(true);
    m_answers[0]->setFocus();
}

void CInitialization::butFinsh_click()
{
    FirstRunInput input;
    input.password = m_fields->Password();
    for (int i = 0; i < kSecurityQuestions; ++i) {
        // The question is stored as the translated combo text, not as its key; this is why the
        // reset dialog shows it as written.
        input.questions[i] = m_questions[i]->currentText();
        input.answers[i] = m_answers[i]->text();
    }
    // A result of 0 or more names an empty answer. For example, with answers "a", "", "c" the
    // result 1 shows the message under the second field only.
    const int empty = FirstEmptyAnswer(input.answers);
    if (empty >= 0) {
        for (int i = 0; i < kSecurityQuestions; ++i) {
            if (i == empty)
                m_answerErrors[i]->setText(Translate("Login.Please fill in answer!"));
            // Every label's visibility is set, so a message left from an earlier Finish under
            // another answer is hidden.
            m_answerErrors[i]->setVisible(i == empty);
        }
        return;
    }

    QString error;
    // On failure, error holds the reason. It is logged, then shown on its own line after the
    // translated prefix, and the wizard stays open for another try.
    if (!WriteFirstRunStores(input, &error)) {
        qWarning("first run: %s", qPrintable(error));
        CInformation box(this);
        box.setText(Translate("Login.The settings could not be saved:") + QLatin1Char('\n') + error);
        box.exec();
        return;
    }

    CAppContext* ctx = CAppContext::GetInstance();
    // The context reloads only after the write, so ApplyLogin or the later login dialog reads the
    // settings just stored.
    ctx->LoadConfig();
    if (m_autoLogin->isChecked()) {
        // The same login as the login dialog's: admin with every menu right (from the user record
        // just written) and every channel.
        ctx->bShowLoginAfterWizard = false;
        ApplyLogin(QStringLiteral("admin"));
    } else {
        // The flag tells start-up to show the login dialog, since no one is logged in yet.
        ctx->bShowLoginAfterWizard = true;
    }
    // Accepting makes ExecWizard return 1; every earlier return leaves the wizard open.
    accept();
}
