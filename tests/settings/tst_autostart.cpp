// The start-with-the-session entry written into and removed from a real temporary autostart folder.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include "AutostartEntry.h"

// Each test works on the XDG session entry directly, and the environment variable XDG_CONFIG_HOME
// decides where its folder lies unless a folder is given to the constructor.
class AutostartTest : public QObject {
    Q_OBJECT
private slots:
    void sessionFolderFollowsXdgConfigHome_data();
    void sessionFolderFollowsXdgConfigHome();
    void entryIsWrittenAndRemoved();
    void folderThatCannotBeMadeIsReported();
};

// An absolute XDG_CONFIG_HOME gets "autostart" appended, while an unset or relative value falls
// back to ~/.config/autostart under the home folder.
void AutostartTest::sessionFolderFollowsXdgConfigHome_data()
{
    QTest::addColumn<QByteArray>("xdg");
    QTest::addColumn<QString>("expected");
    const QString home = QDir::home().filePath(QStringLiteral(".config/autostart"));
    QTest::newRow("absolute") << QByteArray("/tmp/cfg") << QStringLiteral("/tmp/cfg/autostart");
    QTest::newRow("unset") << QByteArray() << home;
    QTest::newRow("relative is ignored") << QByteArray("cfg") << home;
}

void AutostartTest::sessionFolderFollowsXdgConfigHome()
{
    QFETCH(QByteArray, xdg);
    QFETCH(QString, expected);
    const QByteArray saved = qgetenv("XDG_CONFIG_HOME");
    if (xdg.isNull())
        qunsetenv("XDG_CONFIG_HOME");
    else
        qputenv("XDG_CONFIG_HOME", xdg);
    const QString dir = XdgAutostartEntry::SessionAutostartDir();
    // The old value is put back before QCOMPARE, because a failing QCOMPARE returns from the
    // function and would skip the restore.
    qputenv("XDG_CONFIG_HOME", saved);
    QCOMPARE(dir, expected);
}

void AutostartTest::entryIsWrittenAndRemoved()
{
    QTemporaryDir config;
    QVERIFY(config.isValid());
    // Pointing XDG_CONFIG_HOME at a temporary folder keeps the entry out of the user's real
    // autostart folder.
    qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
    // The program path holds a blank, a percent sign and quotes so that the Exec line's escaping
    // is exercised.
    XdgAutostartEntry entry(QStringLiteral("/opt/my apps/50%\"off\"/Zorvik"));
    // The entry's file is named after the program path's last part: "Zorvik" becomes
    // autostart/Zorvik.desktop.
    QCOMPARE(entry.EntryPath(), config.filePath(QStringLiteral("autostart/Zorvik.desktop")));
    QVERIFY(!entry.IsEnabled());

    QString error;
    QVERIFY2(entry.SetEnabled(true, &error), qPrintable(error));
    QVERIFY(entry.IsEnabled());
    QFile file(entry.EntryPath());
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    QVERIFY(text.startsWith("[Desktop Entry]\n"));
    QVERIFY(text.contains("\nType=Application\n"));
    // Quoted, the inner quotes escaped (and that escape doubled by the file format), the percent doubled.
    QVERIFY2(text.contains("\nExec=\"/opt/my apps/50%%\\\\\"off\\\\\"/Zorvik\"\n"), text.constData());
    file.close();

    QVERIFY(entry.SetEnabled(true, &error)); // writing it again replaces it
    QVERIFY(entry.SetEnabled(false, &error));
    QVERIFY(!entry.IsEnabled());
    QVERIFY(entry.SetEnabled(false, &error)); // nothing to remove is not a failure
}

void AutostartTest::folderThatCannotBeMadeIsReported()
{
    QTemporaryDir config;
    // A plain file named "file" makes the folder file/autostart impossible to create, so the write
    // has to fail.
    QFile blocker(config.filePath(QStringLiteral("file")));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    XdgAutostartEntry entry(QStringLiteral("/usr/bin/Zorvik"),
                            config.filePath(QStringLiteral("file/autostart")));
    QString error;
    QVERIFY(!entry.SetEnabled(true, &error));
    // The error names the folder that could not be made.
    QVERIFY(error.contains(QStringLiteral("file/autostart")));
    QVERIFY(!entry.IsEnabled());
}

QTEST_GUILESS_MAIN(AutostartTest)
#include "tst_autostart.moc"
