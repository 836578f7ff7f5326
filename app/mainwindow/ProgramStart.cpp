#include "ProgramStart.h"

#include <QFile>
#include <QGuiApplication>
#include <QScreen>

#include "CAppContext.h"
#include "CDataManager.h"
#include "CInformation.h"
#include "CInitLanguage.h"
#include "ConfigRepair.h"
#include "FatherTabWidget.h"
#include "StartupSteps.h"

QString ProgramStyleSheet(const CAppContext* ctx)
{
    QFile file(ctx->strQssPath + QStringLiteral("/mystylesheet.qss"));
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return ApplySkinPath(QString::fromUtf8(file.readAll()), ctx->strSkinPath);
}

void ShowDamagedDeviceFile()
{
    if (!CDataManager::GetInstance()->IsDeviceFileDamaged())
        return;
    CInformation box;
    box.setText(
        Translate("Main.The device list cannot be read; it is kept, and device changes are not saved."));
    box.exec();
}

void ShowRepairedConfigFile(const ConfigRepair& repair)
{
    const QString text = ConfigRepairText(repair);
    if (text.isEmpty())
        return;
    CInformation box;
    box.setText(text);
    box.exec();
}

void ShowMainWindow(FatherTabWidget& window, const QString& programName)
{
    window.setWindowTitle(programName);
    window.resize(1024, 768);
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        window.move(CentredPosition(screen->availableGeometry(), window.size()));
    window.RestoreStartPage();
    window.show();
}
