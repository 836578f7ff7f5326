// The backup helper's log file: lines go to this user's own file at the name, never through a link
// planted there (the file a link names stays as it was, a dangling link makes no file), and only this
// user's own file is started afresh once it has grown too large.
#include <QtTest>
#include <unistd.h>

#include "RecorderLog.h"

namespace {

QByteArray Read(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

void Write(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

} // namespace

class TstRecorderLog : public QObject {
    Q_OBJECT

private slots:
    void cleanup() { InstallRecorderLog(QString(), ""); }

    void linesNeverGoThroughALink_data()
    {
        QTest::addColumn<QString>("inPlace");
        QTest::newRow("nothing") << "";
        QTest::newRow("link to a file") << "link";
        QTest::newRow("dangling link") << "dangling";
    }
    void linesNeverGoThroughALink()
    {
        QFETCH(QString, inPlace);
        QTemporaryDir dir;
        const QString target = dir.filePath("notes.txt");
        const QString log = RecorderLogPath(dir.path());
        QCOMPARE(log, dir.filePath("Rivelta.log"));
        if (inPlace == QLatin1String("link"))
            Write(target, "notes");
        if (!inPlace.isEmpty())
            QVERIFY(QFile::link(target, log));
        InstallRecorderLog(log, "test");
        qInfo("a line of the helper");
        if (inPlace.isEmpty()) {
            QVERIFY(Read(log).contains("test - a line of the helper\n"));
            return;
        }
        QVERIFY(QFileInfo(log).isSymLink());
        if (inPlace == QLatin1String("link"))
            QCOMPARE(Read(target), QByteArray("notes"));
        else
            QVERIFY(!QFileInfo::exists(target));
    }

    // A log past 4 MiB is started afresh; another user's file at the name is not removed.
    void onlyTheUsersOwnLargeLogIsRemoved()
    {
        QTemporaryDir dir;
        const QString log = dir.filePath("Rivelta.log");
        Write(log, QByteArray((4 << 20) + 1, 'x'));
        QCOMPARE(RecorderLogPath(dir.path()), log);
        QVERIFY(!QFileInfo::exists(log));
        if (::geteuid() != 0)
            QSKIP("only root can make another user's file");
        Write(log, QByteArray((4 << 20) + 1, 'y'));
        QCOMPARE(::chown(QFile::encodeName(log).constData(), 65534, 65534), 0);
        QCOMPARE(RecorderLogPath(dir.path()), log);
        QCOMPARE(QFileInfo(log).size(), (4 << 20) + 1);
    }
};

QTEST_GUILESS_MAIN(TstRecorderLog)
#include "tst_recorder_log.moc"
