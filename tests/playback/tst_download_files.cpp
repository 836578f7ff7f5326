// Downloads from devsim as the download list finishes them (the playback handle, the program's plug-in,
// DownloadRules' own hidden name and FinishTarget): for each record setting (0 raw, 1 AVI, 2 MP4) and each
// video codec the NVR records (H.264 on its first channel, H.265 on its second), the kept file is what
// its name says, as an outside program reads it (ffprobe: its container, its video codec, its length),
// and the client's own playback of local files (what Open on an Exported row does) shows its pictures.
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>
#include <cstring>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

#include "CAppContext.h"
#include "CPlayWndInfo.h"
#include "CPlaybackHandle.h"
#include "DownloadRules.h"
#include "MediaFrame.h"
#include "PlaybackDevsim.h"
#include "PlaybackHandleFakes.h"
#include "TestPane.h"

namespace {

const char* const kFleet = "[fleet]\nclip_seconds=1\n"
                           "[device.nvr]\nmain=160x120\nsub=96x64\ntype=nvr\ndigital=2\naudio=0\nh265=1\n";
constexpr int kSeconds = 3; // the span of each download

// What ffprobe reads of a file: "key=value" lines of its format and its video stream.
QMap<QString, QString> Probe(const QString& path)
{
    QProcess probe;
    probe.start(QStringLiteral("ffprobe"),
                {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-count_frames"),
                 QStringLiteral("-select_streams"), QStringLiteral("v:0"), QStringLiteral("-show_entries"),
                 QStringLiteral("format=format_name,duration:stream=codec_name,nb_read_frames"),
                 QStringLiteral("-of"), QStringLiteral("default=nw=1"), path});
    QMap<QString, QString> out;
    if (!probe.waitForFinished(60000) || probe.exitCode() != 0)
        return out;
    for (const QByteArray& line : probe.readAllStandardOutput().split('\n')) {
        const int eq = line.indexOf('=');
        if (eq > 0)
            out.insert(QString::fromUtf8(line.left(eq)), QString::fromUtf8(line.mid(eq + 1)).trimmed());
    }
    return out;
}

} // namespace

class TstDownloadFiles : public QObject, private PlaybackDevsimRig {
    Q_OBJECT

    std::unique_ptr<CPlaybackHandle> handle;
    RecordingPlaybackPage page;
    QTemporaryDir dir;
    size_t seen = 0; // answers already handed to the handle

    // Waits for the answer to a request of the id and play number, hands it to the handle as the
    // playback page does, and returns its result (-100 when none came).
    int Answer(int id, int playNo)
    {
        RouterHarness::Answer found;
        if (!frame->WaitNextAnswer(id, playNo, seen, &found))
            return -100;
        handle->OnLogicMsgAck(found.request, found.response);
        return found.response.result;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(dir.isValid());
        Start(kFleet);
        if (QTest::currentTestFailed())
            return;
        handle = std::make_unique<CPlaybackHandle>(pool.get(), registry.get());
    }
    void cleanupTestCase()
    {
        if (handle)
            handle->StopAll();
        handle.reset();
        Stop();
        CAppContext::GetInstance()->GetPlaybackWndState(0)->Reset();
    }

    void filesAreWhatTheirNamesSay_data()
    {
        QTest::addColumn<int>("recordSetting");
        QTest::addColumn<int>("channel");
        QTest::addColumn<QString>("suffix");
        QTest::addColumn<QString>("format"); // a name in ffprobe's format_name
        QTest::addColumn<QString>("codec");
        QTest::addColumn<bool>("planted"); // another user plants links at its names before the plug-in starts
        QTest::newRow("raw H.264") << 0 << 0 << "h264"
                                   << "h264"
                                   << "h264" << false;
        QTest::newRow("raw H.265 named by its codec") << 0 << 1 << "h265"
                                                      << "hevc"
                                                      << "hevc" << false;
        QTest::newRow("AVI H.264") << 1 << 0 << "avi"
                                   << "avi"
                                   << "h264" << false;
        QTest::newRow("AVI H.265") << 1 << 1 << "avi"
                                   << "avi"
                                   << "hevc" << false;
        QTest::newRow("MP4 H.264") << 2 << 0 << "mp4"
                                   << "mp4"
                                   << "h264" << false;
        QTest::newRow("MP4 H.265") << 2 << 1 << "mp4"
                                   << "mp4"
                                   << "hevc" << false;
        // Links to the operator's store planted by another OS user (a folder of the operator's group,
        // 2775, no sticky bit) at the download's name and the next ones, after the list prepared the
        // download and before the plug-in writes it: the download is written into the file made for
        // it, never through a link, and kept.
        QTest::newRow("raw H.264, links planted") << 0 << 0 << "h264"
                                                  << "h264"
                                                  << "h264" << true;
        QTest::newRow("AVI H.264, links planted") << 1 << 0 << "avi"
                                                  << "avi"
                                                  << "h264" << true;
        QTest::newRow("MP4 H.264, links planted") << 2 << 0 << "mp4"
                                                  << "mp4"
                                                  << "h264" << true;
    }
    void filesAreWhatTheirNamesSay()
    {
        QFETCH(int, recordSetting);
        QFETCH(int, channel);
        QFETCH(QString, suffix);
        QFETCH(QString, format);
        QFETCH(QString, codec);
        QFETCH(bool, planted);
        QVERIFY(handle);
        if (planted && ::geteuid() != 0)
            QSKIP("only root can make another user's link");

        VG_Record_File_Info file{};
        file.nDeviceId = dev;
        file.byChannel = uint8_t(channel);
        file.tStart = Noon() + uint32_t(600 * (recordSetting * 2 + channel));
        file.tEnd = file.tStart + kSeconds;
        std::strcpy(file.szFileName, "record");
        // Named as the list names it: the NVR's SDK family (0, the program's plug-in) picks the
        // decoder that plays the file.
        const char name[] = "Demo NVR";
        const QString folder = dir.filePath(QString::number(recordSetting * 2 + channel) +
                                            (planted ? QStringLiteral("-planted") : QString()));
        const QString final =
            DownloadRules::DownloadPath(folder, 0, name, sizeof name, "", 1, channel, time_t(file.tStart),
                                        DownloadRules::FileExtension(false, 0, recordSetting));
        QString reason, partialPath;
        struct stat made;
        QVERIFY2(DownloadRules::PrepareTarget(final, &partialPath, &reason, &made), qPrintable(reason));

        Series_Play_Info_t s;
        s.nReserved = 0;
        s.nDevId = dev;
        s.nChannel = channel;
        s.files = {file};
        s.nSaveDev = uint64_t(made.st_dev);
        s.nSaveIno = uint64_t(made.st_ino);
        const QString store = dir.filePath(QStringLiteral("store.xml"));
        QStringList links;
        if (planted) {
            const QByteArray folder8 = QFile::encodeName(folder);
            QVERIFY(::chown(folder8.constData(), 0, 65534) == 0 && ::chmod(folder8.constData(), 02775) == 0);
            QFile operatorsStore(store);
            QVERIFY(operatorsStore.open(QIODevice::WriteOnly | QIODevice::Truncate));
            operatorsStore.write("the operator's store");
            operatorsStore.close();
            QVERIFY(operatorsStore.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner));
            // The download's name and the next serial numbers of its form.
            const QString head = partialPath.left(partialPath.lastIndexOf(QLatin1Char('-')) + 1);
            const int serial = partialPath.mid(head.size()).toInt();
            for (int n = serial; n <= serial + 4; ++n) {
                const QString at = head + QString::number(n);
                if (QFile::link(store, at)) {
                    QCOMPARE(::lchown(QFile::encodeName(at).constData(), 65534, 65534), 0);
                    links << at;
                }
            }
            QVERIFY(!links.isEmpty());
        }
        QVERIFY(handle->DownloadByFile(&s, partialPath));
        QCOMPARE(Answer(MSG_PB_OPEN, s.nPlayNo), 0);
        QVERIFY(frame->WaitNotices(
            MSG_GUI_PLAYBACK_EVENT, 1, [&](const Inner_Msg_t& m) { return IsEnd(m, s.nPlayNo); }, 60000));
        QVERIFY(handle->StopDownloadByFile(s.nPlayNo));
        QCOMPARE(Answer(MSG_PB_CLOSE, s.nPlayNo), 0);
        page.Clear();

        QString kept;
        QVERIFY2(DownloadRules::FinishTarget(final, partialPath, &kept, &reason), qPrintable(reason));
        QCOMPARE(QFileInfo(kept).suffix(), suffix);
        QVERIFY(!QFileInfo::exists(partialPath));
        // Nothing beside it (and the links planted, untouched): neither the device's stream nor a partial
        // file.
        QCOMPARE(QDir(folder).entryList(QDir::Hidden | QDir::Files | QDir::NoDotAndDotDot | QDir::NoSymLinks),
                 QStringList{QFileInfo(kept).fileName()});
        for (const QString& link : links)
            QCOMPARE(QFileInfo(link).symLinkTarget(), store);
        if (planted) {
            QFile operatorsStore(store);
            QVERIFY(operatorsStore.open(QIODevice::ReadOnly));
            QCOMPARE(operatorsStore.readAll(), QByteArray("the operator's store"));
        }

        if (recordSetting == 0) { // the device's Annex-B video, from its first start code on
            QFile raw(kept);
            QVERIFY(raw.open(QIODevice::ReadOnly));
            const QByteArray head = raw.read(4);
            QVERIFY2(head == QByteArray("\0\0\0\1", 4) || head.startsWith(QByteArray("\0\0\1", 3)),
                     head.toHex().constData());
        }
        const QMap<QString, QString> probe = Probe(kept);
        QVERIFY2(probe.value(QStringLiteral("format_name")).split(QLatin1Char(',')).contains(format),
                 qPrintable(probe.value(QStringLiteral("format_name"))));
        QCOMPARE(probe.value(QStringLiteral("codec_name")), codec);
        // devsim records 25 pictures a second.
        const int frames = probe.value(QStringLiteral("nb_read_frames")).toInt();
        QVERIFY2(frames >= (kSeconds - 1) * 25 && frames <= (kSeconds + 1) * 25,
                 qPrintable(QString::number(frames)));
        if (suffix == QLatin1String("mp4") || suffix == QLatin1String("avi")) {
            const double seconds = probe.value(QStringLiteral("duration")).toDouble();
            QVERIFY2(seconds > kSeconds - 1 && seconds < kSeconds + 1,
                     qPrintable(probe.value(QStringLiteral("duration"))));
        }

        // Played as Open plays an Exported row: the client's local playback shows its pictures.
        VG_Record_File_Info local{};
        const QByteArray path = kept.toUtf8();
        QVERIFY(path.size() < int(sizeof local.szFileName));
        std::memcpy(local.szFileName, path.constData(), size_t(path.size()));
        local.byLocal = 1;
        TestPane pane;
        CAppContext::GetInstance()->SetPlaybackWindow(&pane, 0, 0);
        Series_Play_Info_t play;
        play.nReserved = 0;
        play.nWnd = 0;
        play.pRenderWidget = &pane;
        play.files = {local};
        QVERIFY(handle->PlayLocalFile(play, true));
        QTRY_VERIFY_WITH_TIMEOUT(!pane.Frame().isNull(), 20000);
        handle->StopWindow(0);
        CAppContext::GetInstance()->SetPlaybackWindow(nullptr, 0, 0);
    }

    // A device stream with no picture a file can begin with: the download fails with the reason and
    // leaves nothing in its folder.
    void streamWithoutAPictureIsRefused_data()
    {
        QTest::addColumn<QString>("extension");
        QTest::addColumn<bool>("video"); // video frames that are not key frames, else sound alone
        for (const char* extension : {".mp4", ".avi", ".h264"}) {
            QTest::addRow("%s, sound alone", extension) << QString::fromLatin1(extension) << false;
            QTest::addRow("%s, no key frame", extension) << QString::fromLatin1(extension) << true;
        }
    }
    void streamWithoutAPictureIsRefused()
    {
        QFETCH(QString, extension);
        QFETCH(bool, video);
        QTemporaryDir folder;
        const QString final = folder.filePath(QStringLiteral("00_Demo NVR_1_20160307_080000") + extension);
        std::vector<uint8_t> stream;
        for (int i = 0; i < 50; ++i) {
            mediaframe::FrameHeader h;
            h.codec = video ? mediaframe::MediaCodec::H264 : mediaframe::MediaCodec::G711A;
            h.width = video ? 160 : 0;
            h.height = video ? 120 : 0;
            h.channels = video ? 0 : 1;
            h.sampleRate = video ? 0 : 8000;
            h.timeMs = 1457337600000ull + uint64_t(i) * 40;
            const std::vector<uint8_t> payload =
                video ? std::vector<uint8_t>{0, 0, 0, 1, 0x41, 0x9a, 0x02, 0x03}
                      : std::vector<uint8_t>(320, 0xd5);
            h.payloadLen = uint32_t(payload.size());
            QVERIFY(mediaframe::appendFrame(h, payload.data(), payload.size(), stream));
        }
        QString kept, reason, partialPath;
        QVERIFY2(DownloadRules::PrepareTarget(final, &partialPath, &reason), qPrintable(reason));
        QFile partial(partialPath);
        QVERIFY(partial.open(QIODevice::WriteOnly));
        partial.write(reinterpret_cast<const char*>(stream.data()), qint64(stream.size()));
        partial.close();
        QVERIFY(!DownloadRules::FinishTarget(final, partialPath, &kept, &reason));
        QVERIFY2(reason.contains(QStringLiteral("cannot be written as its file type")), qPrintable(reason));
        QCOMPARE(QDir(folder.path()).entryList(QDir::Hidden | QDir::Files | QDir::NoDotAndDotDot),
                 QStringList());
    }
};

QTEST_MAIN(TstDownloadFiles)
#include "tst_download_files.moc"
