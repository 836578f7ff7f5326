// devsim: serves a fleet of simulated DVRs, NVRs and IP cameras on 127.0.0.1 for libLinkwright.
//
//   devsim                      the default fleet on fixed ports (see FleetConfig::defaultFleet)
//   devsim --config FILE        the fleet a config file describes (format in FleetConfig.h)
//
// When every port is open it prints one line "DEVSIM READY control=P discovery=P <name>=<port> ..." on
// stdout. It ends on SIGINT/SIGTERM or the control command "quit".

#include "Fleet.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QNetworkProxyFactory>
#include <QSocketNotifier>

#include <csignal>
#include <cstdio>
#include <unistd.h>

namespace {
int g_signalPipe[2] = {-1, -1};
}

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("devsim"));
    QNetworkProxyFactory::setUseSystemConfiguration(false); // loopback only: no proxy lookups
    QCommandLineParser cli;
    cli.setApplicationDescription(QStringLiteral("Simulated video devices for Zorvik"));
    cli.addHelpOption();
    const QCommandLineOption configOpt(QStringLiteral("config"), QStringLiteral("Fleet config file."),
                                       QStringLiteral("file"));
    cli.addOption(configOpt);
    cli.process(app);

    FleetConfig config = FleetConfig::defaultFleet();
    if (cli.isSet(configOpt)) {
        QString error;
        if (!FleetConfig::load(cli.value(configOpt), &config, &error)) {
            std::fprintf(stderr, "devsim: %s\n", qPrintable(error));
            return 2;
        }
    }
    // A polite signal ends the event loop (through a pipe: only write() is safe in a handler).
    if (pipe(g_signalPipe) == 0) {
        for (int sig : {SIGINT, SIGTERM})
            std::signal(sig, [](int) {
                const char c = 1;
                (void)!write(g_signalPipe[1], &c, 1);
            });
    }
    QSocketNotifier onSignal(g_signalPipe[0], QSocketNotifier::Read);
    QObject::connect(&onSignal, &QSocketNotifier::activated, &app, &QCoreApplication::quit);

    Fleet fleet(config);
    QString error;
    if (!fleet.start(&error)) {
        std::fprintf(stderr, "devsim: %s\n", qPrintable(error));
        return 1;
    }
    return app.exec();
}
