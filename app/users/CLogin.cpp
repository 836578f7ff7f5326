/*
 * Builds the frameless login dialog, fills it from the stored login settings and checks each login
 * attempt through CheckUserPassword. The constructor lays the fixed-position form on a holder
 * widget, applies the skin's style sheet and pictures, loads ReadLoginSettings into the edits and
 * boxes, and only then wires the controls to the slots. ExecLogin either calls butLogin_click at
 * once when Auto Login is checked or runs the dialog modally. butLogin_click either records a
 * failure in m_loginFailed or saves the settings, sets the context's bAutoLogin, calls ApplyLogin
 * and accepts. The mouse handlers share m_dragging and m_dragOffset so the title-less window can
 * be dragged.
 */
#include "CLogin.h"

#include <QCheckBox>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>
#include <QtGlobal>

#include "CAppContext.h"
#include "CForgotpwd.h"
#include "CInformation.h"
#include "CInitLanguage.h"
#include "LoginRules.h"
#include "SecurityQuestions.h"
#include "StartupSteps.h"
#include "UserFieldLimits.h"

namespace {
// Compared exactly with the typed name, so "Admin" or " admin" never shows Forget Password.
const QString kAdmin = QStringLiteral("admin");
// Both the width of each icon label and the left text margin of both edits, so the two stay in
// step when one changes.
constexpr int kIconWidth = 41;
} // namespace

QString LoginStyleSheet()
{
    const CAppContext* ctx = CAppContext::GetInstance();
    // The sheet is read from the QSS folder; only the skin folder is put into its text, so one
    // sheet serves every skin.
    QFile file(ctx->strQssPath + QStringLiteral("/loginsheet.qss"));
    if (!file.open(QIODevice::ReadOnly))
        return QString(); // no style sheet: the dialog still works, unstyled
    return ApplySkinPath(QString::fromUtf8(file.readAll()), ctx->strSkinPath);
}

void CLoginClass::setupUi(QWidget* form)
{
    form->setObjectName(QStringLiteral("CLoginClass"));
    form->resize(754, 478);
    auto* horizontalLayout = new QHBoxLayout(form);
    horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
    horizontalLayout->setSpacing(0);
    horizontalLayout->setContentsMargins(0, 0, 0, 0);
    // Only centralWidget is in a layout; every control below has absolute coordinates inside it
    // and does not move when the dialog is resized.
    centralWidget = new QWidget(form);
    centralWidget->setObjectName(QStringLiteral("centralWidget"));
    centralWidget->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    horizontalLayout->addWidget(centralWidget);

    // Later controls lie above earlier ones: each icon label covers the left end of its edit.
    lineUserName = new QLineEdit(centralWidget);
    lineUserName->setObjectName(QStringLiteral("lineUserName"));
    lineUserName->setGeometry(260, 130, 241, 41);
    QFont nameFont = lineUserName->font();
    nameFont.setPointSize(12);
    lineUserName->setFont(nameFont);
    linePassword = new QLineEdit(centralWidget);
    linePassword->setObjectName(QStringLiteral("linePassword"));
    linePassword->setGeometry(260, 180, 241, 41);
    linePassword->setEchoMode(QLineEdit::Password);
    linePassword->setFrame(true);
    linePassword->setDragEnabled(false);
    labUserName = new QLabel(centralWidget);
    labUserName->setObjectName(QStringLiteral("labUserName"));
    labUserName->setGeometry(260, 130, kIconWidth, 41);
    labPassword = new QLabel(centralWidget);
    labPassword->setObjectName(QStringLiteral("labPassword"));
    labPassword->setGeometry(260, 180, kIconWidth, 41);
    checkRemember = new QCheckBox(centralWidget);
    checkRemember->setObjectName(QStringLiteral("checkRemember"));
    checkRemember->setGeometry(260, 240, 151, 31);
    checkAutoLogin = new QCheckBox(centralWidget);
    checkAutoLogin->setObjectName(QStringLiteral("checkAutoLogin"));
    checkAutoLogin->setGeometry(410, 240, 131, 31);
    butLogin = new QPushButton(centralWidget);
    butLogin->setObjectName(QStringLiteral("butLogin"));
    butLogin->setGeometry(280, 330, 211, 51);
    butForget = new QPushButton(centralWidget);
    butForget->setObjectName(QStringLiteral("butForget"));
    butForget->setGeometry(320, 420, 131, 23);
    butclose = new QPushButton(centralWidget);
    butclose->setObjectName(QStringLiteral("butclose"));
    butclose->setGeometry(720, 10, 23, 23);
    // Without focus, Tab never stops on the close button, and Return keeps going to the default
    // Login button.
    butclose->setFocusPolicy(Qt::NoFocus);
    labImageCode = new QLabel(centralWidget);
    labImageCode->setObjectName(QStringLiteral("labImageCode"));
    labImageCode->setGeometry(520, 130, 121, 41);
    // Any picture put here is stretched to the label's 121 x 41.
    labImageCode->setScaledContents(true);
    lineImageCode = new QLineEdit(centralWidget);
    lineImageCode->setObjectName(QStringLiteral("lineImageCode"));
    lineImageCode->setGeometry(520, 190, 121, 31);
    btnSee = new QPushButton(centralWidget);
    btnSee->setObjectName(QStringLiteral("btnSee"));
    // At x 474..494 and y 190..210 the button lies inside the password edit (x 260..501, y
    // 180..221), over its right end; NoFocus keeps the cursor in the edit when it is clicked.
    btnSee->setGeometry(474, 190, 20, 20);
    btnSee->setFocusPolicy(Qt::NoFocus);
}

CLogin::CLogin(QWidget* parent) : QDialog(parent)
{
    // The holder has no parent until addWidget puts it into the dialog's layout; setupUi must run
    // first, since every ui pointer used below is set there.
    auto* holder = new QWidget;
    ui.setupUi(holder);
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    m_layout->addWidget(holder);

    const CAppContext* ctx = CAppContext::GetInstance();
    // Skin type 2 moves the close button from (720, 10) to (710, 20).
    if (ctx->nSkinType == 2)
        ui.butclose->move(710, 20);
    setStyleSheet(LoginStyleSheet());
    // Without a frame there is no title bar, hence the own close button and the drag handling in
    // the mouse events.
    setWindowFlags(Qt::FramelessWindowHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint);

    ui.checkAutoLogin->setText(Translate("Login.Auto Login"));
    ui.checkRemember->setText(Translate("Login.Remember Password"));
    ui.butLogin->setText(Translate("Login.Login"));
    ui.butForget->setText(Translate("Login.Forget Password"));
    // Return in either edit logs in.
    ui.butLogin->setDefault(true);

    // Typing starts right of the icon that covers the edit's left end.
    ui.lineUserName->setTextMargins(kIconWidth, 0, 0, 0);
    ui.linePassword->setTextMargins(kIconWidth, 0, 0, 0);
    // Longer texts could not be enciphered together and compared.
    ui.lineUserName->setValidator(new CUtf8LengthValidator(kMaxUserNameBytes, ui.lineUserName));
    ui.linePassword->setValidator(new CUtf8LengthValidator(kMaxPasswordBytes, ui.linePassword));

    // The last argument to CutPixmapColumn is 0 for skin type 1 and 3 for every other skin type.
    const int strip = ctx->nSkinType == 1 ? 0 : 3;
    ui.labUserName->setPixmap(
        ctx->CutPixmapColumn(ctx->strSkinPath + QStringLiteral("/TabImages/UserName.png"), 4, strip));
    ui.labPassword->setPixmap(
        ctx->CutPixmapColumn(ctx->strSkinPath + QStringLiteral("/TabImages/Password.png"), 4, strip));
    ui.labUserName->setAlignment(Qt::AlignCenter);
    ui.labPassword->setAlignment(Qt::AlignCenter);

    // Whether Forget Password shows is decided at the explicit call below.
    ui.butForget->hide();
    // This must be set before lineUserName_Changed runs, or Forget Password would stay hidden for
    // admin.
    m_resetPossible = QuestionsStored(ReadStoredQuestions(ctx->ConfigPath()));
    const LoginSettings settings = ReadLoginSettings(ctx->ConfigPath());
    // setText does not pass through the validator, so stored values are cut here to the same byte
    // limits the validators set for typing.
    ui.lineUserName->setText(CutToUtf8Bytes(settings.user, kMaxUserNameBytes));
    // The textChanged connection is made only further down, so this call does what that signal
    // would have done for the stored name.
    lineUserName_Changed(ui.lineUserName->text());
    if (settings.remember) {
        ui.checkRemember->setChecked(true);
        // The stored password is put in only when Remember Password was stored as set.
        ui.linePassword->setText(CutToUtf8Bytes(settings.password, kMaxPasswordBytes));
    }
    if (settings.autoLogin)
        ui.checkAutoLogin->setChecked(true);

    // Transparent parts of bg.png stay see-through; paintEvent draws the picture.
    setAttribute(Qt::WA_TranslucentBackground);
    m_background = QPixmap(ctx->strSkinPath + QStringLiteral("/TabImages/bg.png"));
    if (!m_background.isNull())
        resize(m_background.size());

    ui.labImageCode->hide();
    ui.lineImageCode->hide();
    ui.lineImageCode->setPlaceholderText(Translate("Enter image code"));
    ui.btnSee->setCheckable(true);

    connect(ui.btnSee, &QPushButton::clicked, this, &CLogin::btnSee_click);
    connect(ui.butclose, &QPushButton::clicked, this, &CLogin::butclose_click);
    connect(ui.checkAutoLogin, &QCheckBox::clicked, this, &CLogin::autologin_click);
    connect(ui.checkRemember, &QCheckBox::clicked, this, &CLogin::remember_click);
    connect(ui.butForget, &QPushButton::clicked, this, &CLogin::butForget_click);
    connect(ui.butLogin, &QPushButton::clicked, this, &CLogin::butLogin_click);
    // Connected last, so the settings filled in above do not reach the slot a second time.
    connect(ui.lineUserName, &QLineEdit::textChanged, this, &CLogin::lineUserName_Changed);

    // The cursor starts where typing is needed.
    if (ui.lineUserName->text().isEmpty())
        ui.lineUserName->setFocus();
    else
        ui.linePassword->setFocus();
}

CLogin::~CLogin() = default;

int CLogin::ExecLogin()
{
    // On success butLogin_click has already accepted, so the dialog is never shown; on failure it
    // has shown the message and set m_loginFailed, and the dialog opens so the user can correct
    // the entries.
    if (ui.checkAutoLogin->isChecked()) {
        butLogin_click();
        if (!m_loginFailed)
            return 1;
    }
    return exec();
}

void CLogin::btnSee_click()
{
    // Checked shows the password as plain text; unchecked masks it again.
    ui.linePassword->setEchoMode(ui.btnSee->isChecked() ? QLineEdit::Normal : QLineEdit::Password);
}

void CLogin::butclose_click()
{
    // Closing a modal dialog rejects it, so ExecLogin returns 0.
    close();
}

void CLogin::butForget_click()
{
    // The reset changes only admin's stored password; the fields here stay as they are.
    CForgotpwd reset;
    // The reset runs modal and without parent, so it is not drawn inside this translucent window.
    reset.resize(541, 377);
    reset.exec();
}

void CLogin::autologin_click()
{
    // clicked comes only from the user, not from setChecked, so the two check-box slots cannot set
    // each other off in a loop.
    if (ui.checkAutoLogin->isChecked())
        ui.checkRemember->setChecked(true);
}

void CLogin::remember_click()
{
    if (!ui.checkRemember->isChecked())
        ui.checkAutoLogin->setChecked(false);
}

void CLogin::butLogin_click()
{
    const QString name = ui.lineUserName->text();
    const QString password = ui.linePassword->text();
    // Every result but Accepted is a refusal.
    if (CheckUserPassword(name, password) != LoginCheck::Accepted) {
        // One message for every refusal: it does not tell which of name and password was wrong. The log
        // names no user either: a password typed into the name field would be written there.
        qInfo("login: refused");
        // Stays true after a later success too; ExecLogin reads it to decide whether the dialog
        // must open.
        m_loginFailed = true;
        CInformation box;
        box.setText(Translate("Login.Login failed-invalid user name or password!"));
        box.exec();
        return;
    }
    // The name is logged only once it has been accepted.
    qInfo("login: \"%s\" logged in", qUtf8Printable(name));
    // Hidden before the settings are written and ApplyLogin runs, so the dialog is no longer on
    // screen while they work.
    hide();
    LoginSettings settings;
    settings.user = name;
    settings.password = password;
    settings.remember = ui.checkRemember->isChecked();
    // Auto login is stored only together with Remember Password, e.g. Auto Login checked with
    // Remember unchecked stores false for both.
    settings.autoLogin = ui.checkAutoLogin->isChecked() && settings.remember;
    QString error;
    // A failed write is only logged; the login still goes on.
    if (!WriteLoginSettings(CAppContext::GetInstance()->ConfigPath(), settings, &error))
        qWarning("login: the login settings could not be saved: %s", qPrintable(error));
    CAppContext::GetInstance()->bAutoLogin = settings.autoLogin;
    ApplyLogin(name);
    accept();
}

void CLogin::lineUserName_Changed(const QString& text)
{
    ui.butForget->setVisible(text == kAdmin && m_resetPossible);
}

void CLogin::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        m_dragging = true;
        // The press point inside the dialog: a move puts the dialog's top-left at the cursor minus
        // this, e.g. press at (100, 20) and cursor at (600, 300) moves it to (500, 280), keeping
        // the grabbed point under the cursor.
        m_dragOffset = event->position().toPoint();
    }
    QDialog::mousePressEvent(event);
}

void CLogin::mouseReleaseEvent(QMouseEvent* event)
{
    // Any release ends the drag, whichever button it was.
    m_dragging = false;
    QDialog::mouseReleaseEvent(event);
}

void CLogin::mouseMoveEvent(QMouseEvent* event)
{
    if (m_dragging)
        move(event->globalPosition().toPoint() - m_dragOffset);
    QDialog::mouseMoveEvent(event);
}

void CLogin::leaveEvent(QEvent* event)
{
    // Leaving the window ends the drag as well, so a release outside it cannot leave the dialog
    // following the cursor.
    m_dragging = false;
    QDialog::leaveEvent(event);
}

void CLogin::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    if (!m_background.isNull())
        painter.drawPixmap(rect(), m_background); // stretched to the dialog, fast scaling
    // The base class paints after the background, so nothing it draws is covered by the picture.
    QDialog::paintEvent(event);
}
