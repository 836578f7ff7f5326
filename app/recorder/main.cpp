// Rivelta.exe: the backup helper. Arguments: the user name and "TimeRecord" or "NoTimeRecord" (start
// paused). It answers the controller on 127.0.0.1:9800 (CommandServer.h) and records the channels of
// the record plan in its weekly periods (PlanRecorder.h) through its file writer RiveltaWriter.
//
// It writes nothing to stdout or stderr (the device plug-in's traces included); its diagnostics go to
// Rivelta.log in the data folder, or to the file RIVELTA_LOG names. When the port cannot be opened it
// exits with code 2.
//
// Knobs for tests (environment), besides the command port's:
//   RIVELTA_LOG=file               the log file
//   RIVELTA_RETRY_MS=n             wait between login tries of a device (default 3000)
//   RIVELTA_FILE_LIMIT_KB=n        size after which a file continues in the next (default 1 GiB)
//   RIVELTA_RESUME_FREE_MB=n       free space that ends a stop for lack of space (default 64 MiB)
#include <QCoreApplication>
#include <QNetworkProxyFactory>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

#include "CDataManager.h"
#include "CommandServer.h"
#include "PlanRecorder.h"
#include "ProgramDir.h"
#include "RecorderLog.h"

namespace {

void SilenceStandardStreams()
{
    const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (null < 0)
        return;
    ::dup2(null, STDOUT_FILENO);
    ::dup2(null, STDERR_FILENO);
    ::close(null);
}

} // namespace

int main(int argc, char** argv)
{
    const pid_t parent = ::getppid(); // first of all: the controller that started it is its parent
    SilenceStandardStreams();
    std::signal(SIGPIPE, SIG_IGN); // a writer that ended shows as a failed write
    QCoreApplication app(argc, argv);
    QNetworkProxyFactory::setUseSystemConfiguration(false);
    const QStringList args = app.arguments();
    const bool recording = args.size() < 3 || args.at(2) != QLatin1String("NoTimeRecord");

    QString logPath = qEnvironmentVariable("RIVELTA_LOG");
    if (logPath.isEmpty())
        logPath = RecorderLogPath(CDataManager::GetInstance()->strDataPath);
    InstallRecorderLog(logPath, "rivelta");

    PlanRecorder::Settings settings;
    settings.writerProgram = ProgramDir() + QStringLiteral("/RiveltaWriter");
    settings.mp4Library = ProgramDir() + QStringLiteral("/libMP4.so");
    settings.logPath = logPath;
    if (qEnvironmentVariableIntValue("RIVELTA_RETRY_MS") > 0)
        settings.retryMs = qEnvironmentVariableIntValue("RIVELTA_RETRY_MS");
    if (qEnvironmentVariableIntValue("RIVELTA_FILE_LIMIT_KB") > 0)
        settings.fileLimitBytes = uint64_t(qEnvironmentVariableIntValue("RIVELTA_FILE_LIMIT_KB")) * 1024;
    if (qEnvironmentVariableIntValue("RIVELTA_RESUME_FREE_MB") > 0)
        settings.resumeFreeMiB = uint32_t(qEnvironmentVariableIntValue("RIVELTA_RESUME_FREE_MB"));
    PlanRecorder recorder(settings, recording);

    CommandServer::Actions actions;
    actions.setRecording = [&recorder](bool on) { recorder.SetRecording(on); };
    actions.restart = [&recorder] { recorder.Reload(); };
    actions.state = [&recorder] { return recorder.CurrentState(); };
    CommandServer::Knobs knobs = CommandServer::ReadKnobs();
    knobs.parent = parent;
    CommandServer server(knobs, actions);
    if (!server.Listen()) {
        qWarning("rivelta: port 9800 cannot be opened; another helper runs?");
        return 2;
    }
    qInfo("rivelta: started for user \"%s\", %s", args.size() > 1 ? qPrintable(args.at(1)) : "",
          recording ? "recording by plan" : "paused");
    recorder.Start();
    const int code = app.exec();
    recorder.Stop();
    qInfo("rivelta: ended");
    return code;
}
