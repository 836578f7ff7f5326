/*
 * Builds a password row, a red error line and an OK button inside the dialog base's inner form,
 * and connects OK to slo_btnOk_click. That slot hands the typed text, the user and the checker to
 * CheckUnlock. Only the Unlocked result sets m_unlocked and accepts; any other result shows the
 * translated message for that result. reject, Escape and closeEvent all refuse to end the dialog
 * while m_unlocked is false.
 */
#include "CLockDialog.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "CInitLanguage.h"

CLockDialog::CLockDialog(const QString& user, IPasswordCheck& check, QWidget* parent)
    : CTitleDialog(parent, true), m_user(user), m_check(check)
{
    setObjectName(QStringLiteral("CLockDialog"));
    QWidget* central = addInnerForm(QSize(340, 180));
    central->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    auto* column = new QVBoxLayout(central);
    column->setContentsMargins(20, 14, 20, 10);
    column->setSpacing(6);

    auto* inputRow = new QWidget(central);
    inputRow->setObjectName(QStringLiteral("layoutWidget"));
    auto* inputLayout = new QHBoxLayout(inputRow);
    inputLayout->setObjectName(QStringLiteral("horizontalLayout"));
    inputLayout->setContentsMargins(0, 0, 0, 0);
    m_prompt = new QLabel(inputRow);
    m_prompt->setObjectName(QStringLiteral("labPassword"));
    inputLayout->addWidget(m_prompt);
    m_password = new QLineEdit(inputRow);
    m_password->setObjectName(QStringLiteral("linePassword"));
    m_password->setEchoMode(QLineEdit::Password);
    inputLayout->addWidget(m_password, 1);
    column->addWidget(inputRow);

    m_error = new QLabel(central);
    m_error->setObjectName(QStringLiteral("labError"));
    m_error->setStyleSheet(QStringLiteral("color:red;"));
    // Starts empty so that the line takes its place in the column without text.
    m_error->setText(QString()); // no message until an attempt failed
    column->addWidget(m_error);
    column->addStretch(1);

    auto* buttonRow = new QHBoxLayout;
    buttonRow->setObjectName(QStringLiteral("horizontalLayout_2"));
    buttonRow->setSpacing(0);
    buttonRow->setContentsMargins(0, 0, 0, 0);
    buttonRow->addStretch(1);
    m_ok = new QPushButton(central);
    m_ok->setObjectName(QStringLiteral("btnOk"));
    m_ok->setFixedSize(75, 23);
    m_ok->setText(Translate("MyCtrl.OK"));
    m_ok->setDefault(true);
    buttonRow->addWidget(m_ok);
    column->addLayout(buttonRow);

    // With the close button hidden, the title bar offers no way out.
    setCloseBtnVisible(false);
    setTitle(Translate("Main.Lock Screen"));
    m_prompt->setText(Translate("Main.Input password to unlock:"));
    connect(m_ok, &QPushButton::clicked, this, &CLockDialog::slo_btnOk_click);
    setModal(true);
    resize(325, 169);
    // Gives the password field the focus so that typing starts at once.
    m_password->setFocus();
}

CLockDialog::~CLockDialog() = default;

void CLockDialog::slo_btnOk_click()
{
    const UnlockResult result = CheckUnlock(m_password->text(), m_user, m_check);
    if (result == UnlockResult::Unlocked) {
        // Set before accept so that any close following the accept is no longer refused.
        m_unlocked = true;
        accept();
        return;
    }
    // The message replaces the previous one and the typed password is kept.
    m_error->setText(Translate(UnlockMessageKey(result)));
}

// Empty on purpose, so base-class or external calls to reject leave the dialog open.
void CLockDialog::reject() {}

void CLockDialog::keyPressEvent(QKeyEvent* event)
{
    // Consumes Escape before the base class sees it; every other key goes on to the base class.
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    CTitleDialog::keyPressEvent(event);
}

void CLockDialog::closeEvent(QCloseEvent* event)
{
    // The window system's close (a window-manager shortcut, say) would end the lock without the
    // password: it is refused until the dialog is unlocked.
    if (!m_unlocked) {
        event->ignore();
        return;
    }
    CTitleDialog::closeEvent(event);
}
