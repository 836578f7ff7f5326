#include "CInitialization.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QVBoxLayout>

#include "CAppContext.h"
#include "CDataManager.h"
#include "CInformation.h"
#include "CInitLanguage.h"
#include "SafeFile.h"

CInitialization::CInitialization(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(Translate("Login.Initialization"));
    auto* intro =
        new QLabel(Translate("Login.Welcome. This wizard prepares the client for its first use."), this);
    intro->setWordWrap(true);
    m_autoLogin = new QCheckBox(Translate("Login.Log in automatically as administrator"), this);
    m_autoLogin->setChecked(true);
    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(Translate("Login.Finish"), QDialogButtonBox::AcceptRole);
    buttons->addButton(Translate("MyCtrl.Cancel"), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, [this] {
        if (Finish())
            accept();
    });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(intro);
    layout->addStretch();
    layout->addWidget(m_autoLogin);
    layout->addWidget(buttons);
}

CInitialization::~CInitialization() = default;

int CInitialization::ExecWizard()
{
    return exec();
}

bool CInitialization::Finish()
{
    CAppContext* ctx = CAppContext::GetInstance();
    const QString data = ctx->strDataPath;
    QString error;
    const bool written = SafeWriteIni(
        ctx->ConfigPath(),
        [&](QSettings& s) {
            s.setValue(QStringLiteral("Login/First"), QStringLiteral("false"));
            s.setValue(QStringLiteral("Storage/PicturePath"), data + QStringLiteral("/Picture"));
            s.setValue(QStringLiteral("Storage/HandleRecordPath"), data + QStringLiteral("/HandleRecord"));
            s.setValue(QStringLiteral("Storage/RemoteRecordPath"), data + QStringLiteral("/RemoteRecord"));
            s.setValue(QStringLiteral("Storage/BackupRecordPath"),
                       data + QStringLiteral("/BackupRecordPath"));
        },
        &error);
    if (!written) {
        CInformation box(this);
        box.setText(Translate("Login.The settings could not be saved.") + QStringLiteral("\n") + error);
        box.exec();
        return false;
    }
    ctx->LoadConfig();
    // The first device list: the root group alone. An existing data.xml is left as it is.
    if (!QFileInfo::exists(data + QStringLiteral("/data.xml")))
        XMLDeviceInfo::CreateDefaultXml(data);
    CDataManager* manager = CDataManager::GetInstance();
    manager->currentUserName = QStringLiteral("admin");
    manager->LoadAll();
    if (m_autoLogin->isChecked()) {
        ctx->bShowLoginAfterWizard = false;
        ctx->strUserName = QStringLiteral("admin");
        ctx->nUserRight = 65535;
        ctx->mapChannelRight.clear();
        ctx->mapChannelRight.insert(QStringLiteral("admin"), QStringLiteral("admin"));
    } else {
        ctx->bShowLoginAfterWizard = true;
    }
    return true;
}
