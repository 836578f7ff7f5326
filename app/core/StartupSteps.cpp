/*
 * Start-up decisions as plain functions of their arguments, plus the registration of the record
 * types that queued signals carry; nothing is kept between calls.
 */
#include "StartupSteps.h"

#include <algorithm>

#include <QMetaType>

#include "Inner_Msg_t.h"
#include "PlayRecords.h"
#include "QuenSDK.h"

QString ProgramNameFromPath(const QString& path)
{
    QString normalised = path;
    // Backslashes become slashes first, so "C:\Apps\Viewer.exe" yields "Viewer"; the dot is
    // searched only in the file part, so "/opt/v1.2/run" yields "run".
    normalised.replace(QLatin1Char('\\'), QLatin1Char('/'));
    const QString file = normalised.mid(normalised.lastIndexOf(QLatin1Char('/')) + 1);
    const qsizetype dot = file.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? file : file.left(dot);
}

QString ApplySkinPath(QString styleSheet, const QString& skinPath)
{
    // The match is literal text, not a pattern, so ".*?" never acts as a wildcard.
    return styleSheet.replace(QStringLiteral(".*?"), skinPath, Qt::CaseSensitive);
}

QPoint CentredPosition(const QRect& available, const QSize& window)
{
    // Example: an area at (0, 30) of 1920x1050 and a window of 800x600 give (560, 255); a
    // 2000-wide window clamps the x offset to 0.
    return available.topLeft() + QPoint(std::max(0, (available.width() - window.width()) / 2),
                                        std::max(0, (available.height() - window.height()) / 2));
}

StartStep FirstStartStep(const QString& loginFirst)
{
    return loginFirst == QLatin1String("true") ? StartStep::Wizard : StartStep::Login;
}

StartStep StepAfterWizard(int result, bool showLoginAfterWizard)
{
    if (result != 1)
        return StartStep::Exit;
    return showLoginAfterWizard ? StartStep::Login : StartStep::MainWindow;
}

StartStep StepAfterLogin(int result)
{
    return result == 1 ? StartStep::MainWindow : StartStep::Exit;
}

namespace {
template <typename T> void RegisterWithReference(const char* name)
{
    qRegisterMetaType<T>(name);
    // The second registration names the same type with "&" appended, so a lookup by either
    // spelling finds it.
    qRegisterMetaType<T>(QByteArray(name).append('&').constData());
}
} // namespace

void RegisterRecordTypes()
{
    RegisterWithReference<Inner_Msg_t>("Inner_Msg_t");
    RegisterWithReference<VG_Record_Result_Info>("VG_Record_Result_Info");
    RegisterWithReference<LOGININFO>("LOGININFO");
    RegisterWithReference<VG_NET_CONFIGURE>("VG_NET_CONFIGURE");
    RegisterWithReference<VG_CONFIG_NET_COMMON>("VG_CONFIG_NET_COMMON");
}
