#include "CLogin.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QVBoxLayout>

#include "CAppContext.h"
#include "CDataManager.h"
#include "CInitLanguage.h"
#include "ConfigValue.h"
#include "SafeFile.h"
#include "TextCipher.h"

CLogin::CLogin(QWidget* parent) : QDialog(parent)
{
    CAppContext* ctx = CAppContext::GetInstance();
    const QSettings config(ctx->ConfigPath(), QSettings::IniFormat);
    const QString lastUser = SettingText(config, QStringLiteral("Login/User"));
    const bool remember = SettingFlag(config, QStringLiteral("Login/RemeberPW"));

    m_user = new QLineEdit(lastUser.isEmpty() ? QStringLiteral("admin") : lastUser, this);
    m_password = new QLineEdit(this);
    m_password->setEchoMode(QLineEdit::Password);
    if (remember) {
        QByteArray plain;
        if (DecryptFromHex(SettingText(config, QStringLiteral("Login/PW")).toUtf8(), lastUser.toUtf8(),
                           &plain))
            m_password->setText(QString::fromUtf8(plain));
    }
    m_remember = new QCheckBox(Translate("Login.Remember password"), this);
    m_remember->setChecked(remember);
    m_autoLogin = new QCheckBox(Translate("Login.Auto login"), this);
    m_autoLogin->setChecked(ctx->bAutoLogin);
    m_error = new QLabel(this);
    m_error->hide();

    auto* login = new QPushButton(Translate("Login.Login"), this);
    login->setDefault(true);
    auto* cancel = new QPushButton(Translate("MyCtrl.Cancel"), this);
    connect(login, &QPushButton::clicked, this, [this] {
        if (TryLogin(m_user->text(), m_password->text()))
            accept();
    });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* form = new QFormLayout;
    form->addRow(Translate("Login.User name"), m_user);
    form->addRow(Translate("Login.Password"), m_password);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_remember);
    buttons->addWidget(m_autoLogin);
    buttons->addStretch();
    buttons->addWidget(login);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addStretch();
    layout->addLayout(form);
    layout->addWidget(m_error);
    layout->addLayout(buttons);
    layout->addStretch();
}

CLogin::~CLogin() = default;

int CLogin::ExecLogin()
{
    if (m_autoLogin->isChecked() && TryLogin(m_user->text(), m_password->text()))
        return 1;
    return exec();
}

bool CLogin::TryLogin(const QString& user, const QString& password)
{
    if (user != QLatin1String("admin")) {
        m_error->setText(Translate("Login.Login failed-invalid user name or password!"));
        m_error->show();
        return false;
    }
    CAppContext* ctx = CAppContext::GetInstance();
    ctx->strUserName = user;
    ctx->nUserRight = 65535;
    ctx->mapChannelRight.clear();
    ctx->mapChannelRight.insert(QStringLiteral("admin"), QStringLiteral("admin"));
    ctx->bAutoLogin = m_autoLogin->isChecked();
    CDataManager* data = CDataManager::GetInstance();
    data->currentUserName = user;
    data->LoadAll();

    QByteArray cipher;
    if (!EncryptToHex(password.toUtf8(), user.toUtf8(), &cipher))
        cipher.clear(); // too long to store: remember nothing rather than something unreadable
    const bool remember = m_remember->isChecked();
    const bool autoLogin = m_autoLogin->isChecked();
    SafeWriteIni(ctx->ConfigPath(), [&](QSettings& s) {
        s.setValue(QStringLiteral("Login/User"), user);
        s.setValue(QStringLiteral("Login/PW"), remember ? QString::fromLatin1(cipher) : QString());
        s.setValue(QStringLiteral("Login/RemeberPW"),
                   remember ? QStringLiteral("true") : QStringLiteral("false"));
        s.setValue(QStringLiteral("Login/AutoLogin"),
                   autoLogin ? QStringLiteral("true") : QStringLiteral("false"));
    });
    return true;
}
