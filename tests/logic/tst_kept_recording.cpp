// The one judgement of the file a local recording kept, which the live and the playback windows' stops
// both make: only a regular file of this OS user reached without a link is the recording; one of at
// most 1 KiB is removed, anything else that is not the recording is left as it is.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>
#include <unistd.h>

#include "KeptRecording.h"

class TstKeptRecording : public QObject {
    Q_OBJECT

private slots:
    void theKeptFileIsJudgedOnTheFileOpened_data()
    {
        QTest::addColumn<QString>("what"); // what stands at the kept name
        QTest::addColumn<int>("bytes");
        QTest::addColumn<int>("verdict");
        QTest::addColumn<bool>("left"); // the name still holds what stood there
        using V = KeptRecording::Verdict;
        QTest::newRow("own, 2048 bytes") << "file" << 2048 << int(V::Kept) << true;
        QTest::newRow("own, 1025 bytes") << "file" << 1025 << int(V::Kept) << true;
        QTest::newRow("own, 1024 bytes") << "file" << 1024 << int(V::Removed) << false;
        QTest::newRow("own, empty") << "file" << 0 << int(V::Removed) << false;
        QTest::newRow("link to 2048 bytes") << "link" << 2048 << int(V::NotOwn) << true;
        QTest::newRow("link to 100 bytes") << "link" << 100 << int(V::NotOwn) << true;
        QTest::newRow("another user's, 2048 bytes") << "other" << 2048 << int(V::NotOwn) << true;
        QTest::newRow("another user's, 100 bytes") << "other" << 100 << int(V::NotOwn) << true;
        QTest::newRow("a folder") << "folder" << 0 << int(V::NotOwn) << true;
        QTest::newRow("nothing") << "nothing" << 0 << int(V::NotOwn) << false;
    }
    void theKeptFileIsJudgedOnTheFileOpened()
    {
        QFETCH(QString, what);
        QFETCH(int, bytes);
        QFETCH(int, verdict);
        QFETCH(bool, left);
        if (what == QLatin1String("other") && ::geteuid() != 0)
            QSKIP("another user's file needs root to be made");
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString kept = dir.filePath(QStringLiteral("00_Gate_1_20260310_080000.mp4"));
        const QString target = dir.filePath(QStringLiteral("operator.xls"));
        const QByteArray content(bytes, 'r');
        const auto write = [&](const QString& path) {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            QCOMPARE(f.write(content), qint64(bytes));
        };
        if (what == QLatin1String("file") || what == QLatin1String("other")) {
            write(kept);
            if (what == QLatin1String("other"))
                QCOMPARE(::lchown(QFile::encodeName(kept).constData(), 65534, 65534), 0);
        } else if (what == QLatin1String("link")) {
            write(target);
            QVERIFY(QFile::link(target, kept));
        } else if (what == QLatin1String("folder")) {
            QVERIFY(QDir().mkdir(kept));
        }
        if (verdict == int(KeptRecording::Verdict::NotOwn))
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("not indexed, left alone")));
        const KeptRecording judged = JudgeKeptRecording(kept, "test");
        QCOMPARE(int(judged.verdict), verdict);
        if (verdict == int(KeptRecording::Verdict::Kept))
            QCOMPARE(judged.bytes, int64_t(bytes));
        const QFileInfo now(kept);
        QCOMPARE(now.exists() || now.isSymLink(), left);
        if (what == QLatin1String("link")) {
            QCOMPARE(now.symLinkTarget(), target);
            QCOMPARE(QFileInfo(target).size(), qint64(bytes));
        } else if (what == QLatin1String("other")) {
            QCOMPARE(now.size(), qint64(bytes));
        }
    }
};

QTEST_GUILESS_MAIN(TstKeptRecording)
#include "tst_kept_recording.moc"
