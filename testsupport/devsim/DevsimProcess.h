#pragma once
// Starts a devsim process for a test, on ports the system picks (so parallel tests never collide),
// and talks to its control socket. Stopping (or destroying) the object ends the process; a test process
// that ends without either (a crash, a sanitizer's abort, ctest's kill at the test's bound) takes its
// devsim with it: the kernel kills devsim when the thread that started it ends, so no devsim is left
// running, holding ctest's output pipe open and keeping ctest waiting for a test that has ended.
//
//   DevsimProcess sim;
//   QVERIFY2(sim.start(DevsimProcess::singleDevice("nvr", "type=nvr\ndigital=4\n")),
//   qPrintable(sim.error())); LW_SetDiscoveryPort(sim.discoveryPort()); int h = LW_Login("127.0.0.1",
//   sim.port("nvr"), "admin", "admin", &info, 0, &out, 3000, 0); sim.control("alarm nvr 2 4 0");   // "OK 1"
//
// Used from one thread (the test's), which lives as long as the devsim is needed: devsim ends with the
// thread that started it.

#include <QMap>
#include <QProcess>
#include <QString>

class DevsimProcess {
public:
    DevsimProcess() = default;
    ~DevsimProcess() { stop(); }
    DevsimProcess(const DevsimProcess&) = delete;
    DevsimProcess& operator=(const DevsimProcess&) = delete;

    // A config text with one [device.<name>] group holding the given lines (ports are always free ones);
    // devices default to user admin / password admin and small 160x120 / 96x64 streams that encode fast.
    static QString singleDevice(const QString& name, const QString& lines);

    // Writes the config text to a temporary file (every port key is forced to 0) and starts devsim on it,
    // waiting for its READY line (at most timeoutMs). With an empty text the default fleet is started on
    // its fixed ports. False with error() set on failure. The wait ends at the READY line, so the bound
    // only tells a devsim that never gets ready from a slow start: a sanitizer build on a machine busy
    // several times over its cores takes well over half a minute.
    bool start(const QString& configText, int timeoutMs = 120000);
    void stop();

    int controlPort() const { return m_ports.value(QStringLiteral("control")); }
    int discoveryPort() const { return m_ports.value(QStringLiteral("discovery")); }
    int ddnsPort() const { return m_ports.value(QStringLiteral("ddns")); }
    // The service port of a device by name (blanks in the name written as '_'), 0 when unknown.
    int port(const QString& device) const
    {
        return m_ports.value(QString(device).replace(QLatin1Char(' '), QLatin1Char('_')));
    }
    QString error() const { return m_error; }
    // The devsim process's id while it runs, 0 otherwise.
    qint64 processId() const { return m_process.processId(); }

    // Sends one control command and returns the answer line ("OK ..." / "ERR ..."), or "ERR ..." when the
    // control socket does not answer within timeoutMs.
    QString control(const QString& command, int timeoutMs = 5000) const;

private:
    QProcess m_process;
    QString m_configPath;
    QMap<QString, int> m_ports;
    QString m_error;
};
