/*
 * Runs the devsim binary as a child process for a test and talks to it. start rewrites the config
 * so every port is 0, writes it to a temporary file, launches devsim on it, then reads standard
 * output until the READY line and stores each name=number pair from it in m_ports, which the port
 * getters read. stop ends the process, deletes the file and empties the map; start calls stop
 * first, so a restart leaves no old child or file behind. control opens a new TCP connection per
 * command and returns one answer line.
 */
#include "DevsimProcess.h"
#include "TestPaths.h"

#include <QDir>
#include <QElapsedTimer>
#include <QNetworkProxy>
#include <QRegularExpression>
#include <QTcpSocket>
#include <QTemporaryFile>

#include <csignal>
#include <sys/prctl.h>
#include <unistd.h>

QString DevsimProcess::singleDevice(const QString& name, const QString& lines)
{
    return QStringLiteral("[fleet]\nclip_seconds=1\n[device.%1]\nmain=160x120\nsub=96x64\n%2\n")
        .arg(name, lines);
}

bool DevsimProcess::start(const QString& configText, int timeoutMs)
{
    stop();
    QStringList args;
    if (!configText.isEmpty()) {
        QString text = configText;
        // Drops any port key the caller wrote, so only the zeros added below remain.
        text.replace(
            QRegularExpression(QStringLiteral("(?m)^\\s*(port|control_port|discovery_port)\\s*=.*$")),
            QString());
        // Adds port=0 under each device header, e.g. "[device.nvr]" becomes
        // "[device.nvr]\nport=0".
        text.replace(QRegularExpression(QStringLiteral("(?m)^(\\[device\\.[^\\]]+\\])\\s*$")),
                     QStringLiteral("\\1\nport=0"));
        if (!text.contains(QLatin1String("[fleet]")))
            text.prepend(QStringLiteral("[fleet]\n"));
        // A text without a fleet group got one prepended above, so this always finds one to add
        // the zero control and discovery ports to.
        text.replace(QLatin1String("[fleet]"), QStringLiteral("[fleet]\ncontrol_port=0\ndiscovery_port=0"));
        QTemporaryFile file(QDir::tempPath() + QStringLiteral("/devsim-XXXXXX.ini"));
        // The file must outlive this scope for devsim to read it; stop deletes it through
        // m_configPath.
        file.setAutoRemove(false);
        if (!file.open() || file.write(text.toUtf8()) != text.toUtf8().size()) {
            m_error = QStringLiteral("cannot write the devsim config");
            return false;
        }
        m_configPath = file.fileName();
        args << QStringLiteral("--config") << m_configPath;
    }
    // devsim's log goes to the test's stderr, where ctest shows it; a pipe nobody reads could fill up.
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process.setProgram((TestPaths::BinDir() + QStringLiteral("/devsim")));
    m_process.setArguments(args);
    // In the child, between fork and exec: devsim is killed when the starting thread ends, whatever
    // way it ends. A parent that ended before the request took effect has already left the child to
    // another parent; the child then ends at once.
    const pid_t parent = getpid();
    m_process.setChildProcessModifier([parent] {
        if (prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || getppid() != parent)
            _exit(127);
    });
    m_process.start();
    if (!m_process.waitForStarted(5000)) {
        m_error = QStringLiteral("cannot start %1: %2")
                      .arg((TestPaths::BinDir() + QStringLiteral("/devsim")), m_process.errorString());
        return false;
    }
    QElapsedTimer clock;
    clock.start();
    QByteArray out;
    while (clock.elapsed() < timeoutMs) {
        // canReadLine first, so output already buffered is handled without a 100 ms wait.
        if (m_process.canReadLine() || m_process.waitForReadyRead(100)) {
            out += m_process.readAllStandardOutput();
            const int at = out.indexOf("DEVSIM READY");
            const int end = out.indexOf('\n', at);
            if (at >= 0 && end > at) {
                // 12 is the length of "DEVSIM READY"; e.g. "DEVSIM READY control=40123 nvr=40125"
                // leaves " control=40123 nvr=40125", split into two pairs.
                const QString line = QString::fromUtf8(out.mid(at + 12, end - at - 12));
                for (const QString& kv : line.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
                    const int eq = kv.lastIndexOf(QLatin1Char('='));
                    // A pair with no '=' or an empty name is skipped.
                    if (eq > 0)
                        m_ports[kv.left(eq)] = kv.mid(eq + 1).toInt();
                }
                return true;
            }
        }
        // A devsim that exited ends the wait at once instead of after timeoutMs.
        if (m_process.state() == QProcess::NotRunning)
            break;
    }
    m_error = QStringLiteral("devsim did not become ready (its log is on stderr)");
    // Also ends a devsim that runs but never printed READY, and deletes its config.
    stop();
    return false;
}

void DevsimProcess::stop()
{
    if (m_process.state() != QProcess::NotRunning) {
        m_process.terminate();
        // Asks devsim to exit first; it is killed only if it is still running after 5 s.
        if (!m_process.waitForFinished(5000)) {
            m_process.kill();
            m_process.waitForFinished(2000);
        }
    }
    if (!m_configPath.isEmpty()) {
        QFile::remove(m_configPath);
        m_configPath.clear();
    }
    m_ports.clear();
}

QString DevsimProcess::control(const QString& command, int timeoutMs) const
{
    QTcpSocket s;
    s.setProxy(QNetworkProxy::NoProxy);
    s.connectToHost(QStringLiteral("127.0.0.1"), quint16(controlPort()));
    if (!s.waitForConnected(timeoutMs))
        return QStringLiteral("ERR control socket: %1").arg(s.errorString());
    s.write(command.toUtf8() + '\n');
    QElapsedTimer clock;
    clock.start();
    while (!s.canReadLine() && clock.elapsed() < timeoutMs)
        s.waitForReadyRead(int(timeoutMs - clock.elapsed()));
    if (!s.canReadLine())
        return QStringLiteral("ERR no answer to %1").arg(command);
    return QString::fromUtf8(s.readLine()).trimmed();
}
