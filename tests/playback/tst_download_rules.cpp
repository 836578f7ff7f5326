// The download list's rules without widgets: the row texts, the names and folders of downloaded files
// (with hostile device names), the hidden file of its own a download is written to (two downloads of one
// name never meet, a name planted in a shared folder is passed over), which row the pump starts,
// what progress values and status codes do, where the current row goes, and which file a finished row
// opens.
#include <QTemporaryDir>
#include <QtTest>
#include <sys/stat.h>
#include <unistd.h>

#include "DownloadRules.h"
#include "OwnFiles.h"
#include "TestMedia.h"

using namespace DownloadRules;

Q_DECLARE_METATYPE(DownloadRules::PumpRow)

using Marks = QList<QPair<int, bool>>;

namespace {

time_t Local(int y, int mo, int d, int h, int mi, int s)
{
    return time_t(QDateTime(QDate(y, mo, d), QTime(h, mi, s)).toSecsSinceEpoch());
}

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

// A device's stream in the frame format of at least bytes: a short H.264 clip played again and again,
// 25 pictures a second.
QByteArray FrameStream(int bytes)
{
    testmedia::EncodedVideo clip;
    std::string error;
    if (!testmedia::encodePattern(AV_CODEC_ID_H264, 320, 240, 25, 25, clip, &error))
        qFatal("the test clip cannot be encoded: %s", error.c_str());
    std::vector<uint8_t> stream;
    for (size_t i = 0; int(stream.size()) < bytes; ++i)
        testmedia::appendVideo(stream, clip, i % clip.frames.size(), 1457337600000ull + i * 40);
    return QByteArray(reinterpret_cast<const char*>(stream.data()), qsizetype(stream.size()));
}

// The download's own name PrepareTarget gives finalPath (empty, with a warning, when it fails).
QString Prepared(const QString& finalPath)
{
    QString partial, reason;
    if (!PrepareTarget(finalPath, &partial, &reason))
        qWarning("prepare: %s", qPrintable(reason));
    return partial;
}

// The serial number of a download's own name (-1 when it is not of the numbered form).
int SerialOf(const QString& partial)
{
    ownfiles::OwnName own;
    if (!ownfiles::ParseOwnName(QFile::encodeName(QFileInfo(partial).fileName()).toStdString(), &own) ||
        !own.numbered)
        return -1;
    return partial.mid(partial.lastIndexOf(QLatin1Char('-')) + 1).toInt();
}

// The download name of finalPath with this process's id and serial n.
QString DownloadName(const QString& finalPath, int n)
{
    const QFileInfo final(finalPath);
    return final.dir().filePath(QLatin1Char('.') + final.fileName() + QLatin1String(ownfiles::kSourceMark) +
                                QStringLiteral("%1-%2").arg(QCoreApplication::applicationPid()).arg(n));
}

// A scratch folder every user may write in and only a file's owner may remove from (mode 1777), as a
// shared download folder is.
QString StickyFolder(const QTemporaryDir& dir)
{
    const QString folder = dir.filePath(QStringLiteral("shared"));
    if (!QDir(dir.path()).mkdir(QStringLiteral("shared")) ||
        ::chmod(QFile::encodeName(folder).constData(), 01777) != 0)
        return QString();
    return folder;
}

} // namespace

class TestDownloadRules : public QObject {
    Q_OBJECT
private slots:
    void timeCellIsZeroPadded()
    {
        QCOMPARE(TimeCellText(Local(2016, 3, 7, 8, 5, 0)), QStringLiteral("2016.03.07    08:05:00"));
        QCOMPARE(TimeCellText(Local(2024, 12, 31, 23, 59, 58)), QStringLiteral("2024.12.31    23:59:58"));
    }

    // The Size(KB) column: whole KiB, rounded up, never the bytes themselves.
    void sizeCellIsInKiB_data()
    {
        QTest::addColumn<qint64>("bytes");
        QTest::addColumn<QString>("text");
        QTest::newRow("27.4 MB recording") << qint64(26942400) << "26311";
        QTest::newRow("exactly 1 MiB") << qint64(1 << 20) << "1024";
        QTest::newRow("one byte") << qint64(1) << "1";
        QTest::newRow("one byte over 1 KiB") << qint64(1025) << "2";
        QTest::newRow("empty") << qint64(0) << "0";
        QTest::newRow("negative from a device") << qint64(-5) << "0";
        QTest::newRow("largest device size") << qint64(INT32_MAX) << "2097152";
    }
    void sizeCellIsInKiB()
    {
        QFETCH(qint64, bytes);
        QFETCH(QString, text);
        QCOMPARE(SizeCellText(bytes), text);
    }

    void extension_data()
    {
        QTest::addColumn<bool>("picture");
        QTest::addColumn<int>("family");
        QTest::addColumn<int>("record");
        QTest::addColumn<QString>("extension");
        QTest::newRow("avi setting") << false << 2 << 1 << ".avi";
        QTest::newRow("mp4 setting") << false << 2 << 2 << ".mp4";
        QTest::newRow("raw setting 0") << false << 2 << 0 << ".h264";
        QTest::newRow("unknown setting") << false << 2 << 7 << ".h264";
        QTest::newRow("family 4 keeps raw") << false << 4 << 2 << ".h264";
        QTest::newRow("picture whatever the setting") << true << 2 << 2 << ".jpg";
        QTest::newRow("picture of family 4") << true << 4 << 1 << ".jpg";
    }
    void extension()
    {
        QFETCH(bool, picture);
        QFETCH(int, family);
        QFETCH(int, record);
        QFETCH(QString, extension);
        QCOMPARE(FileExtension(picture, family, record), extension);
    }

    void downloadPath_data()
    {
        QTest::addColumn<int>("family");
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<QByteArray>("address");
        QTest::addColumn<int>("channel");
        QTest::addColumn<QString>("file");
        const QByteArray ip("10.0.0.5");
        QTest::newRow("named") << 2 << QByteArray("Gate") << ip << 0 << "02_Gate_1_20160307_080500.avi";
        QTest::newRow("unnamed takes the address")
            << 12 << QByteArray() << ip << 3 << "12_10.0.0.5_4_20160307_080500.avi";
        QTest::newRow("separators and dots")
            << 2 << QByteArray("../up/a\\b:c") << ip << 0 << "02_.__up_a_b_c_1_20160307_080500.avi";
        QTest::newRow("control characters")
            << 2 << QByteArray("a\tb\nc") << ip << 1 << "02_a_b_c_2_20160307_080500.avi";
    }
    void downloadPath()
    {
        QFETCH(int, family);
        QFETCH(QByteArray, name);
        QFETCH(QByteArray, address);
        QFETCH(int, channel);
        QFETCH(QString, file);
        const QString folder = QStringLiteral("/data/downloads");
        const QString path =
            DownloadPath(folder, family, name.constData(), size_t(name.size()), address.constData(),
                         size_t(address.size()), channel, Local(2016, 3, 7, 8, 5, 0), QStringLiteral(".avi"));
        QCOMPARE(path, folder + QLatin1Char('/') + file);
        QCOMPARE(QFileInfo(path).absolutePath(), folder);
    }

    void downloadPathNeedsAFolder()
    {
        QVERIFY(DownloadPath(QString(), 2, "Gate", 4, "", 0, 0, 0, QStringLiteral(".avi")).isEmpty());
    }

    void longNameIsCut()
    {
        const QByteArray name(300, 'x');
        const QString path = DownloadPath(QStringLiteral("/d"), 2, name.constData(), size_t(name.size()), "",
                                          0, 0, Local(2016, 3, 7, 8, 5, 0), QStringLiteral(".avi"));
        QVERIFY(ownfiles::NewDownloadPath(path.toStdString()).size() < size_t(kMaxPathBytes));
    }

    // The folder is made and the download gets a hidden file of its own beside the final name, made
    // there once (empty, the owner's alone) and identified for the plug-in that writes into it: two
    // downloads of one final name get two files.
    void prepareMakesFolderAndGivesEachDownloadItsOwnFile()
    {
        QTemporaryDir dir;
        const QString final = dir.filePath(QStringLiteral("a/b/02_Gate_1_20160307_080500.avi"));
        QString partial, reason;
        struct stat made;
        QVERIFY2(PrepareTarget(final, &partial, &reason, &made), qPrintable(reason));
        QVERIFY(QFileInfo(QFileInfo(final).absolutePath()).isDir());
        QCOMPARE(QFileInfo(partial).absolutePath(), QFileInfo(final).absolutePath());
        QVERIFY(QFileInfo(partial).fileName().startsWith(QStringLiteral(".02_Gate_1_20160307_080500.avi")));
        QVERIFY(SerialOf(partial) >= 0);
        struct stat st;
        QCOMPARE(::lstat(QFile::encodeName(partial).constData(), &st), 0);
        QVERIFY(S_ISREG(st.st_mode) && st.st_size == 0 && (st.st_mode & 07777) == ownfiles::kCameraFileMode);
        QVERIFY(st.st_dev == made.st_dev && st.st_ino == made.st_ino);
        QVERIFY(!QFileInfo::exists(final));
        const QString second = Prepared(final);
        QVERIFY(!second.isEmpty() && second != partial);
        QCOMPARE(QDir(QFileInfo(final).absolutePath()).entryList(QDir::Files | QDir::Hidden).size(), 2);
    }

    // Whatever stands at a download's hidden names in a shared (sticky) folder, a file of this user, a
    // link, another user's file, is left as it is: the download takes the next free name, its stream is
    // written as its type under a free name too, and it is kept under its final name.
    void aNameTakenAtTheHiddenNamesIsPassedOver_data()
    {
        QTest::addColumn<QString>("planted");
        QTest::newRow("a file of this user") << "file";
        QTest::newRow("a link to the operator's file") << "link";
        QTest::newRow("a dangling link") << "dangling";
        QTest::newRow("another user's file") << "other";
    }
    void aNameTakenAtTheHiddenNamesIsPassedOver()
    {
        QFETCH(QString, planted);
        if (planted == QLatin1String("other") && ::geteuid() != 0)
            QSKIP("only root can make another user's file");
        QTemporaryDir dir;
        const QString folder = StickyFolder(dir);
        QVERIFY(!folder.isEmpty());
        const QString notes = dir.filePath(QStringLiteral("notes.txt"));
        Write(notes, "the operator's notes");
        const QString final = folder + QStringLiteral("/02_Gate_1_20160307_080500.h264");
        const QString earlier = Prepared(final);
        const int last = SerialOf(earlier);
        QVERIFY(last >= 0);
        DropPartial(earlier);
        // Every name of the next 40 serial numbers but one is taken: the download takes that one, and its
        // written file the first free name past them.
        constexpr int kTaken = 40, kFree = 21;
        QStringList names;
        for (int n = last + 1; n <= last + kTaken; ++n) {
            if (n == last + kFree)
                continue;
            const QString name = DownloadName(final, n);
            names << name;
            if (planted == QLatin1String("link"))
                QVERIFY(QFile::link(notes, name));
            else if (planted == QLatin1String("dangling"))
                QVERIFY(QFile::link(dir.filePath(QStringLiteral("missing")), name));
            else
                Write(name, "planted");
            if (planted == QLatin1String("other"))
                QCOMPARE(::chown(QFile::encodeName(name).constData(), 65534, 65534), 0);
        }
        const QString partial = Prepared(final);
        QCOMPARE(partial, DownloadName(final, last + kFree));
        const QByteArray stream = FrameStream(64 << 10);
        Write(partial, stream);
        QString reason, where;
        QVERIFY2(FinishTarget(final, partial, &where, &reason), qPrintable(reason));
        QCOMPARE(where, final);
        QVERIFY(Read(where).size() > 0);
        QVERIFY(!QFileInfo::exists(partial));
        for (const QString& name : names) {
            const QFileInfo info(name);
            QVERIFY2(info.isSymLink() || info.exists(), qPrintable(name));
            if (planted == QLatin1String("file") || planted == QLatin1String("other"))
                QCOMPARE(Read(name), QByteArray("planted"));
        }
        QCOMPARE(Read(notes), QByteArray("the operator's notes"));
        QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("missing"))));
        // Nothing of the download's own is left beside what was planted.
        QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System).size(), names.size() + 1);
    }

    // Two downloads of one final name (two record files of a channel starting in one second) run one
    // after another through the real finishing functions, the second one prepared and written while the
    // first is being written as its type: both are kept, under two names, each holding what its own
    // stream makes (the same as each gives alone).
    void twoDownloadsOfOneFinalNameKeepTheirOwnFiles_data()
    {
        QTest::addColumn<QString>("extension");
        for (const char* extension : {".mp4", ".avi", ".h264"})
            QTest::newRow(extension) << QString::fromLatin1(extension);
    }
    void twoDownloadsOfOneFinalNameKeepTheirOwnFiles()
    {
        QFETCH(QString, extension);
        const QByteArray streams[2] = {FrameStream(3 << 20), FrameStream(700000)};
        // What each stream gives when it is the only download of its name.
        QByteArray alone[2];
        for (int i = 0; i < 2; ++i) {
            QTemporaryDir own;
            const QString final = own.filePath(QStringLiteral("02_Gate_1_20160307_080500") + extension);
            const QString partial = Prepared(final);
            QVERIFY(!partial.isEmpty());
            Write(partial, streams[i]);
            QString reason, where;
            QVERIFY2(FinishTarget(final, partial, &where, &reason), qPrintable(reason));
            alone[i] = Read(where);
        }
        QVERIFY(alone[0] != alone[1]);

        QTemporaryDir dir;
        const QString final = dir.filePath(QStringLiteral("02_Gate_1_20160307_080500") + extension);
        const QString first = Prepared(final);
        QVERIFY(!first.isEmpty());
        Write(first, streams[0]);
        QString second;
        int asked = 0;
        QString reason, kept[2];
        // The queue starts the next download while the first one is written as its type.
        const bool firstKept = FinishTarget(final, first, &kept[0], &reason, [&] {
            if (++asked == 2) {
                second = Prepared(final);
                Write(second, streams[1]);
            }
            return false;
        });
        QVERIFY2(firstKept, qPrintable(reason));
        QVERIFY2(asked >= 2, "the second download was never started");
        QVERIFY(!second.isEmpty() && second != first);
        QVERIFY2(FinishTarget(final, second, &kept[1], &reason), qPrintable(reason));
        QVERIFY(kept[0] != kept[1]);
        for (int i = 0; i < 2; ++i)
            QVERIFY2(Read(kept[i]) == alone[i], qPrintable(kept[i]));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 2);
    }

    // While the stream is written as its type, another OS user plants links to the operator's file at
    // the download names free at that moment (in a folder of the operator's group, 2775, no sticky
    // bit): the written file was made before, once, and is written through its descriptor, so the
    // download is kept whole and nothing is written through a link.
    void linksPlantedWhileTheStreamIsWrittenAsItsTypeArePassedOver_data()
    {
        QTest::addColumn<QString>("extension");
        for (const char* extension : {".mp4", ".avi", ".h264"})
            QTest::newRow(extension) << QString::fromLatin1(extension);
    }
    void linksPlantedWhileTheStreamIsWrittenAsItsTypeArePassedOver()
    {
        QFETCH(QString, extension);
        if (::geteuid() != 0)
            QSKIP("only root can make another user's link");
        const QString name = QStringLiteral("02_Gate_1_20160307_080500") + extension;
        const QByteArray stream = FrameStream(1 << 20);
        QByteArray alone;
        {
            QTemporaryDir own;
            const QString final = own.filePath(name);
            const QString partial = Prepared(final);
            Write(partial, stream);
            QString reason, where;
            QVERIFY2(FinishTarget(final, partial, &where, &reason), qPrintable(reason));
            alone = Read(where);
        }
        QTemporaryDir dir;
        const QString folder = dir.filePath(QStringLiteral("shared"));
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("shared")));
        const QByteArray folder8 = QFile::encodeName(folder);
        QVERIFY(::chown(folder8.constData(), 0, 65534) == 0 && ::chmod(folder8.constData(), 02775) == 0);
        const QString notes = dir.filePath(QStringLiteral("store.xml"));
        Write(notes, "the operator's store");
        QVERIFY(::chmod(QFile::encodeName(notes).constData(), 0600) == 0);
        const QString final = folder + QLatin1Char('/') + name;
        const QString partial = Prepared(final);
        const int serial = SerialOf(partial);
        QVERIFY(serial >= 0);
        Write(partial, stream);
        QStringList links;
        QString reason, where;
        const bool kept = FinishTarget(final, partial, &where, &reason, [&] {
            if (!links.isEmpty())
                return false;
            for (int n = serial + 1; n <= serial + 4; ++n) {
                const QString at = DownloadName(final, n);
                struct stat st;
                if (::lstat(QFile::encodeName(at).constData(), &st) == 0)
                    continue; // the download's own file, made before
                if (!QFile::link(notes, at) || ::lchown(QFile::encodeName(at).constData(), 65534, 65534) != 0)
                    qFatal("the link cannot be planted");
                links << at;
            }
            return false;
        });
        QVERIFY2(kept, qPrintable(reason));
        QVERIFY(!links.isEmpty());
        QCOMPARE(where, final);
        QVERIFY(Read(where) == alone);
        QCOMPARE(Read(notes), QByteArray("the operator's store"));
        for (const QString& link : links)
            QCOMPARE(QFileInfo(link).symLinkTarget(), notes);
        // Beside the links, only the download.
        QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::NoSymLinks), QStringList{name});
    }

    void prepareFailsInAFolderThatCannotBeWritten_data()
    {
        QTest::addColumn<QString>("relative");
        // Tests run as root: a folder below a regular file is one that nobody can make.
        QTest::newRow("folder below a file") << "file/sub/02_x.avi";
        QTest::newRow("file where the folder is") << "file/02_x.avi";
    }
    void prepareFailsInAFolderThatCannotBeWritten()
    {
        QFETCH(QString, relative);
        QTemporaryDir dir;
        Write(dir.filePath(QStringLiteral("file")), "data");
        QString reason, partial;
        QVERIFY(!PrepareTarget(dir.filePath(relative), &partial, &reason));
        QVERIFY(partial.isEmpty());
        QVERIFY(reason.contains(QStringLiteral("cannot be written")));
        QVERIFY2(reason.contains(QStringLiteral("directory"), Qt::CaseInsensitive), qPrintable(reason));
        QCOMPARE(Read(dir.filePath(QStringLiteral("file"))), QByteArray("data"));
    }

    void prepareRefusesAPathTheRequestCannotCarry()
    {
        QTemporaryDir dir;
        const QString final = dir.filePath(QString(kMaxPathBytes, QLatin1Char('y')));
        QString reason, partial;
        QVERIFY(!PrepareTarget(final, &partial, &reason));
        QVERIFY(!reason.isEmpty());
        QVERIFY(QDir(dir.path()).isEmpty());
    }

    // A finished download takes its name when it is free, else the first free numbered one; whatever
    // the folder held before stays as it was.
    void finishNeverReplacesAFile_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("present");
        QTest::addColumn<QString>("kept");
        QTest::newRow("free name") << "02_Gate_1_20160307_080500.avi" << QStringList{}
                                   << "02_Gate_1_20160307_080500.avi";
        QTest::newRow("an older download of the name")
            << "02_Gate_1_20160307_080500.avi" << QStringList{"02_Gate_1_20160307_080500.avi"}
            << "02_Gate_1_20160307_080500_1.avi";
        QTest::newRow("the numbered name taken too")
            << "x.jpg" << QStringList{"x.jpg", "x_1.jpg"} << "x_2.jpg";
        QTest::newRow("the same name with another extension is no clash")
            << "x.jpg" << QStringList{"x.avi"} << "x.jpg";
        QTest::newRow("a folder of the name") << "x.avi" << QStringList{"x.avi/"} << "x_1.avi";
    }
    void finishNeverReplacesAFile()
    {
        QFETCH(QString, name);
        QFETCH(QStringList, present);
        QFETCH(QString, kept);
        QTemporaryDir dir;
        for (const QString& p : present) {
            if (p.endsWith(QLatin1Char('/')))
                QVERIFY(QDir(dir.path()).mkdir(p.chopped(1)));
            else
                Write(dir.filePath(p), p.toUtf8());
        }
        const QString final = dir.filePath(name);
        const QString partial = Prepared(final);
        QVERIFY(!partial.isEmpty());
        Write(partial, "frames");
        QString reason, where;
        QVERIFY2(FinishTarget(final, partial, &where, &reason), qPrintable(reason));
        QCOMPARE(where, dir.filePath(kept));
        QCOMPARE(Read(where), QByteArray("frames"));
        QVERIFY(!QFileInfo::exists(partial));
        for (const QString& p : present)
            if (!p.endsWith(QLatin1Char('/')))
                QCOMPARE(Read(dir.filePath(p)), p.toUtf8());
    }

    void finishWithoutAPartialFails()
    {
        QTemporaryDir dir;
        const QString final = dir.filePath(QStringLiteral("x.avi"));
        const QString partial = Prepared(final);
        QVERIFY(!partial.isEmpty());
        QVERIFY(QFile::remove(partial)); // the download's file is gone by its end
        QString reason, where;
        QVERIFY(!FinishTarget(final, partial, &where, &reason));
        QVERIFY(!reason.isEmpty());
        QVERIFY(where.isEmpty());
        QVERIFY(!QFileInfo::exists(final));
    }

    // Stopped while it writes a large stream as its type (the program closes), the finishing of a
    // download removes what it wrote and leaves the device's stream whole under its partial name:
    // nothing half-written takes the final name.
    void finishStoppedMidwayKeepsTheStreamWhole_data()
    {
        QTest::addColumn<QString>("extension");
        for (const char* extension : {".mp4", ".avi", ".h264"})
            QTest::newRow(extension) << QString::fromLatin1(extension);
    }
    void finishStoppedMidwayKeepsTheStreamWhole()
    {
        QFETCH(QString, extension);
        QTemporaryDir dir;
        const QString final = dir.filePath(QStringLiteral("02_Gate_1_20160307_080500") + extension);
        const QByteArray stream = FrameStream(3 << 20); // the work reads a MiB at a time
        const QString partial = Prepared(final);
        QVERIFY(!partial.isEmpty());
        Write(partial, stream);
        int asked = 0;
        QString reason, where;
        QVERIFY(!FinishTarget(final, partial, &where, &reason, [&] { return ++asked > 1; }));
        QVERIFY2(asked >= 2, "stopped before it began");
        QVERIFY(!reason.isEmpty());
        QVERIFY(where.isEmpty());
        QCOMPARE(Read(partial), stream);
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
                 QStringList{QFileInfo(partial).fileName()});
    }

    // A download written as its type is made from camera data: its owner's alone, as the device's
    // stream it came from, whatever the umask lets others have.
    void finishedDownloadIsTheOwnersAlone_data()
    {
        QTest::addColumn<QString>("extension");
        for (const char* extension : {".mp4", ".avi", ".h264"})
            QTest::newRow(extension) << QString::fromLatin1(extension);
    }
    void finishedDownloadIsTheOwnersAlone()
    {
        QFETCH(QString, extension);
        QTemporaryDir dir;
        const QString final = dir.filePath(QStringLiteral("02_Gate_1_20160307_080500") + extension);
        const QString partial = Prepared(final);
        QVERIFY(!partial.isEmpty());
        Write(partial, FrameStream(64 << 10));
        const mode_t was = ::umask(022);
        QString reason, where;
        const bool finished = FinishTarget(final, partial, &where, &reason);
        ::umask(was);
        QVERIFY2(finished, qPrintable(reason));
        struct stat st;
        QCOMPARE(::stat(QFile::encodeName(where).constData(), &st), 0);
        QCOMPARE(int(st.st_mode & 0777), 0600);
    }

    // Only the download's own file goes: a link at its name is left, and so is what it names.
    void dropRemovesOnlyThePartial()
    {
        QTemporaryDir dir;
        const QString final = dir.filePath(QStringLiteral("x.avi"));
        Write(final, "kept");
        const QString partial = Prepared(final);
        QVERIFY(!partial.isEmpty());
        Write(partial, "half");
        DropPartial(partial);
        QVERIFY(!QFileInfo::exists(partial));
        QCOMPARE(Read(final), QByteArray("kept"));
        QVERIFY(QFile::link(final, partial));
        DropPartial(partial);
        QVERIFY(QFileInfo(partial).isSymLink());
        QCOMPARE(Read(final), QByteArray("kept"));
    }

    void progressTip_data()
    {
        QTest::addColumn<int>("value");
        QTest::addColumn<QString>("tip");
        QTest::newRow("start") << 0 << "0%";
        QTest::newRow("a tenth") << 537 << "53.7%";
        QTest::newRow("whole percent") << 500 << "50%";
        QTest::newRow("last before end") << 9999 << "999.9%";
    }
    void progressTip()
    {
        QFETCH(int, value);
        QFETCH(QString, tip);
        QCOMPARE(ProgressTip(value), tip);
    }

    void pump_data()
    {
        QTest::addColumn<QList<PumpRow>>("rows");
        QTest::addColumn<bool>("queueFree");
        QTest::addColumn<int>("start");
        QTest::addColumn<Marks>("marks");
        PumpRow ready;
        ready.hasItem = ready.deviceKnown = ready.online = true;
        PumpRow readyMarked = ready; // its channel's window stopped since the last pass
        readyMarked.barHidden = true;
        PumpRow offline = ready;
        offline.online = false;
        PumpRow offlineMarked = offline;
        offlineMarked.barHidden = true;
        PumpRow played = ready;
        played.playedRemotely = true;
        PumpRow playedMarked = played;
        playedMarked.barHidden = true;
        PumpRow running = ready;
        running.state = DOWNLOAD_RUNNING;
        PumpRow paused = ready;
        paused.state = DOWNLOAD_PAUSED;
        PumpRow failed = ready;
        failed.state = DOWNLOAD_FAILED;
        PumpRow unknown = ready;
        unknown.deviceKnown = false;
        PumpRow noItem;

        QTest::newRow("first waiting row") << QList<PumpRow>{ready, ready} << true << 0 << Marks{};
        QTest::newRow("empty") << QList<PumpRow>{} << true << -1 << Marks{};
        QTest::newRow("offline passed over") << QList<PumpRow>{offline, ready} << true << 1 << Marks{};
        QTest::newRow("offline loses its playing mark")
            << QList<PumpRow>{offlineMarked, ready} << true << 1 << Marks{{0, false}};
        QTest::newRow("played channel waits with its mark")
            << QList<PumpRow>{played, ready} << true << 1 << Marks{{0, true}};
        QTest::newRow("mark shown once") << QList<PumpRow>{playedMarked, ready} << true << 1 << Marks{};
        QTest::newRow("only blocked rows")
            << QList<PumpRow>{played, offline} << true << -1 << Marks{{0, true}};
        QTest::newRow("not waiting or unknown passed over")
            << QList<PumpRow>{running, paused, failed, unknown, noItem, ready} << true << 5 << Marks{};
        QTest::newRow("rows below the start take their marks")
            << QList<PumpRow>{ready, played, readyMarked} << true << 0 << Marks{{1, true}, {2, false}};
        QTest::newRow("a stopped window's row starts without its mark")
            << QList<PumpRow>{readyMarked, ready} << true << 0 << Marks{{0, false}};
        QTest::newRow("while a download runs the marks follow the windows")
            << QList<PumpRow>{running, played, readyMarked, ready} << false << -1
            << Marks{{1, true}, {2, false}};
    }
    void pump()
    {
        QFETCH(QList<PumpRow>, rows);
        QFETCH(bool, queueFree);
        QFETCH(int, start);
        QFETCH(Marks, marks);
        const PumpPlan plan = PlanPump(std::vector<PumpRow>(rows.begin(), rows.end()), queueFree);
        QCOMPARE(plan.start, start);
        Marks got;
        for (const auto& [row, playing] : plan.marks)
            got.append({row, playing});
        QCOMPARE(got, marks);
    }

    void pose_data()
    {
        QTest::addColumn<bool>("busy");
        QTest::addColumn<int>("running");
        QTest::addColumn<int>("number");
        QTest::addColumn<int>("value");
        QTest::addColumn<int>("effect");
        const int ignore = int(PoseEffect::Ignore);
        const int progress = int(PoseEffect::Progress);
        const int complete = int(PoseEffect::Complete);
        QTest::newRow("progress") << true << 7 << 7 << 537 << progress;
        QTest::newRow("zero") << true << 7 << 7 << 0 << progress;
        QTest::newRow("complete") << true << 7 << 7 << 10000 << complete;
        QTest::newRow("another number") << true << 7 << 6 << 537 << ignore;
        QTest::newRow("nothing runs") << false << 7 << 7 << 537 << ignore;
        QTest::newRow("not started") << true << 0 << 0 << 537 << ignore;
        QTest::newRow("negative") << true << 7 << 7 << -1 << ignore;
        QTest::newRow("past the end") << true << 7 << 7 << 10001 << ignore;
    }
    void pose()
    {
        QFETCH(bool, busy);
        QFETCH(int, running);
        QFETCH(int, number);
        QFETCH(int, value);
        QFETCH(int, effect);
        QCOMPARE(int(EffectOfPose(busy, running, static_cast<unsigned long>(number), value)), effect);
    }

    void status_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<bool>("busy");
        QTest::addColumn<int>("running");
        QTest::addColumn<int>("number");
        QTest::addColumn<bool>("fails");
        QTest::newRow("failure") << 4 << true << 7 << 7 << true;
        QTest::newRow("failure of another number") << 4 << true << 7 << 3 << true;
        QTest::newRow("refused start of the running one") << 0 << true << 7 << 7 << true;
        QTest::newRow("refused start of another") << 0 << true << 7 << 3 << false;
        QTest::newRow("refused while idle") << 0 << false << 0 << 7 << false;
        QTest::newRow("loading") << 1 << true << 7 << 7 << false;
    }
    void status()
    {
        QFETCH(int, code);
        QFETCH(bool, busy);
        QFETCH(int, running);
        QFETCH(int, number);
        QFETCH(bool, fails);
        QCOMPARE(StatusFails(code, busy, running, static_cast<unsigned long>(number)), fails);
    }

    void currentRowAfterRemove_data()
    {
        QTest::addColumn<int>("current");
        QTest::addColumn<int>("removed");
        QTest::addColumn<int>("after");
        QTest::newRow("the current row") << 2 << 2 << -1;
        QTest::newRow("above") << 2 << 0 << 1;
        QTest::newRow("below") << 2 << 3 << 2;
        QTest::newRow("none") << -1 << 0 << -1;
    }
    void currentRowAfterRemove()
    {
        QFETCH(int, current);
        QFETCH(int, removed);
        QFETCH(int, after);
        QCOMPARE(CurrentRowAfterRemove(current, removed), after);
    }

    // Columns 0..3 and a flexible column 2 of needs {50, 100, 30, 40} (two-line needs {0, 60, 0, 0}).
    void fitColumnWidths_data()
    {
        QTest::addColumn<int>("total");
        QTest::addColumn<int>("flexibleNeed");
        QTest::addColumn<QList<int>>("widths");
        QTest::newRow("room for every text on one line") << 400 << 100 << QList<int>{50, 100, 210, 40};
        QTest::newRow("just room") << 290 << 100 << QList<int>{50, 100, 100, 40};
        QTest::newRow("the others take two lines") << 289 << 100 << QList<int>{50, 60, 139, 40};
        QTest::newRow("too narrow even then: the flexible column keeps its floor")
            << 100 << 100 << QList<int>{50, 60, 20, 40};
    }
    void fitColumnWidths()
    {
        QFETCH(int, total);
        QFETCH(int, flexibleNeed);
        QFETCH(QList<int>, widths);
        const std::vector<int> got =
            FitColumnWidths(total, {50, 100, flexibleNeed, 40}, {0, 60, 0, 0}, 2, 20);
        QCOMPARE(QList<int>(got.begin(), got.end()), widths);
    }

    void open_data()
    {
        QTest::addColumn<QString>("saved");
        QTest::addColumn<bool>("hasData");
        QTest::addColumn<QString>("opened");
        QTest::newRow("mp4 with data") << "/d/02_x.mp4" << true << "/d/02_x.mp4";
        QTest::newRow("avi with data") << "/d/02_x.avi" << true << "/d/02_x.avi";
        QTest::newRow("empty avi plays h265") << "/d/02_x.AVI" << false << "/d/02_x.h265";
        QTest::newRow("raw") << "/d/02_x.h264" << false << "/d/02_x.h264";
    }
    void open()
    {
        QFETCH(QString, saved);
        QFETCH(bool, hasData);
        QFETCH(QString, opened);
        QCOMPARE(OpenPath(saved, hasData), opened);
    }
};

QTEST_GUILESS_MAIN(TestDownloadRules)
#include "tst_download_rules.moc"
