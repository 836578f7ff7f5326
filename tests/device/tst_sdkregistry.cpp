// The SDK registry on the runnable tree's bin/SDK and on copies of it: what SDKInfo.xml entries it
// accepts (a damaged or hostile file among them), loading with the dependencies opened first and the
// current directory left alone, and the function tables' answers for a library that lacks functions.
#include "TestPaths.h"
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>
#include <dlfcn.h>

#include "CDataManager.h"
#include "ScratchTree.h"
#include "SdkRegistry.h"

namespace {

// Each test writes or copies an SDK folder into a temporary tree, builds an SdkRegistry on its bin
// folder and checks what it accepted, loaded and mapped. Describe flattens the registry's accepted
// entries into one comparable string, and File, Net and kPlay build SDKInfo.xml texts entry by
// entry. IsMapped proves a library was really opened from a given path by looking for that path in
// the process's memory map. The registry singleton and CDataManager are process-wide, so what one
// slot registers can be seen by later slots.
const QStringList kSdkFiles = {QStringLiteral("libQuenSDK.so"), QStringLiteral("libPlayApi.so"),
                               QStringLiteral("libLinkwright.so"), QStringLiteral("libPortwarden.so")};

// A program folder <root>/bin with an SDK folder of its own.
class SdkTree {
public:
    // The tree lives in a QTemporaryDir, so bin/SDK and everything written into it are deleted
    // when the SdkTree goes out of scope.
    SdkTree() { QDir(m_dir.path()).mkpath(QStringLiteral("bin/SDK")); }
    // The registry is given this bin folder and looks for SDK below it; readsOnlyWhatTheFileHolds
    // checks that InfoPath ends up as Sdk() plus "/SDKInfo.xml".
    QString Bin() const { return m_dir.path() + QStringLiteral("/bin"); }
    QString Sdk() const { return Bin() + QStringLiteral("/SDK"); }

    // Copies files of the runnable tree's bin/SDK.
    bool CopyFromBuild(const QStringList& names) const
    {
        // Stops at the first copy that fails and returns false; files copied before it stay in
        // place, and QFile::copy also fails if the target already exists.
        for (const QString& name : names)
            if (!QFile::copy((TestPaths::SdkDir() + QStringLiteral("/")) + name,
                             Sdk() + QLatin1Char('/') + name))
                return false;
        return true;
    }
    // Lets a library from outside the build's bin/SDK, such as PARTIAL_SDK, be placed under any
    // name.
    bool Copy(const QString& from, const QString& name) const
    {
        return QFile::copy(from, Sdk() + QLatin1Char('/') + name);
    }
    void Write(const QString& name, const QByteArray& bytes) const
    {
        QFile file(Sdk() + QLatin1Char('/') + name);
        // A failed open records a test failure and returns from Write only, so the calling slot
        // carries on.
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    }

private:
    QTemporaryDir m_dir;
};

// The accepted entries in one line: "net 0=libA.so:-1:Quen[dep.so] | play 0=libP.so[]".
QString Describe(const SdkRegistry& registry)
{
    // With no accepted entries both lists are empty and the result is "net  | play " with two
    // spaces, the string the data table calls none.
    QStringList net;
    // Entries appear in the order NetSdkInfos yields them; expected strings such as "net 1=...
    // 2=..." depend on that order.
    for (const auto& [fac, info] : registry.NetSdkInfos()) {
        QStringList deps;
        for (const std::string& d : info.dependencies)
            deps << QString::fromStdString(d);
        // The decode type is printed as a number and the dependencies are joined by commas inside
        // the brackets, so an entry without dependencies ends in "[]".
        net << QStringLiteral("%1=%2:%3:%4[%5]")
                   .arg(fac)
                   .arg(QString::fromStdString(info.path))
                   .arg(info.decode)
                   .arg(QString::fromStdString(info.info), deps.join(QLatin1Char(',')));
    }
    QStringList play;
    for (const auto& [fac, info] : registry.PlaySdkInfos())
        play << QStringLiteral("%1=%2").arg(fac).arg(QString::fromStdString(info.path));
    return QStringLiteral("net %1 | play %2").arg(net.join(QLatin1Char(' ')), play.join(QLatin1Char(' ')));
}

// The NetSDK Number is taken as raw text so rows can give "-4" or "many"; the PlaySDK Number is
// always 9.
QByteArray File(const QByteArray& netEntries, const QByteArray& playEntries, const QByteArray& netTotal = "9")
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<NetSDK><Total Number=\"" + netTotal + "\">" +
           netEntries + "</Total></NetSDK>\n<PlaySDK><Total Number=\"9\">" + playEntries +
           "</Total></PlaySDK>\n";
}

const QByteArray kPlay = "<PlaySDKName path=\"libP.so\" fac=\"0\" Dirpath=\".\"/>";

// With no children the element is still written with an opening and a closing tag.
QByteArray Net(const QByteArray& attributes, const QByteArray& children = QByteArray())
{
    return "<NetSDKName " + attributes + ">" + children + "</NetSDKName>";
}

// Returns false if /proc/self/maps cannot be opened; a match is a plain substring test on the
// encoded path.
bool IsMapped(const QString& path)
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains(QFile::encodeName(path));
}

} // namespace

class TestSdkRegistry : public QObject {
    Q_OBJECT

private slots:
    // What the registry accepts of a file, the files libA.so, libB.so, libP.so, dep.so and data.bin
    // existing in the SDK folder.
    void readsOnlyWhatTheFileHolds_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("accepted");
        const QByteArray a = "path=\"libA.so\" Dirpath=\".\" Info=\"Quen\" decode=\"-1\" ";
        // An empty net list still leaves the two spaces of "net " and " |".
        const QString none = QStringLiteral("net  | play ");
        const QString playOnly = QStringLiteral("net  | play 0=libP.so");

        QTest::newRow("typical") << File(Net(a + "fac=\"0\"", "<Filepath path=\"dep.so\"/>"), kPlay)
                                 << "net 0=libA.so:-1:Quen[dep.so] | play 0=libP.so";
        // A truncated document, an empty file, a missing section or both sections under another
        // root all give none: even an otherwise valid play entry is dropped.
        QTest::newRow("not well-formed") << QByteArray("<NetSDK><Total Number=\"1\"><NetSDKName") << none;
        QTest::newRow("empty file") << QByteArray() << none;
        QTest::newRow("no PlaySDK") << QByteArray("<NetSDK><Total Number=\"1\">" + Net(a + "fac=\"0\"") +
                                                  "</Total></NetSDK>")
                                    << none;
        QTest::newRow("no NetSDK") << QByteArray("<PlaySDK><Total Number=\"1\">" + kPlay +
                                                 "</Total></PlaySDK>")
                                   << none;
        QTest::newRow("sections below another root")
            << QByteArray("<Root><NetSDK><Total Number=\"1\">" + Net(a + "fac=\"0\"") +
                          "</Total></NetSDK><PlaySDK><Total Number=\"1\">" + kPlay +
                          "</Total></PlaySDK></Root>")
            << none;
        // Each of the first five net entries lacks one of path, fac, Dirpath, Info and decode, and
        // only fac 5 has all of them; the three play entries lack path, fac and Dirpath in turn,
        // so the play list is empty.
        QTest::newRow("an attribute missing in each entry")
            << File(Net("fac=\"1\" Dirpath=\".\" Info=\"I\" decode=\"-1\"") +
                        Net("path=\"libA.so\" Dirpath=\".\" Info=\"I\" decode=\"-1\"") +
                        Net("path=\"libA.so\" fac=\"2\" Info=\"I\" decode=\"-1\"") +
                        Net("path=\"libA.so\" fac=\"3\" Dirpath=\".\" decode=\"-1\"") +
                        Net("path=\"libA.so\" fac=\"4\" Dirpath=\".\" Info=\"I\"") + Net(a + "fac=\"5\""),
                    "<PlaySDKName fac=\"0\" Dirpath=\".\"/><PlaySDKName path=\"libP.so\" Dirpath=\".\"/>"
                    "<PlaySDKName path=\"libP.so\" fac=\"3\"/>")
            << "net 5=libA.so:-1:Quen[] | play ";
        // Number limits how many entries are read: with "1" only fac 1 of the two is taken, while
        // "40" reads just the two that exist.
        QTest::newRow("Number smaller than the entries")
            << File(Net(a + "fac=\"1\"") + Net(a + "fac=\"2\""), kPlay, "1")
            << "net 1=libA.so:-1:Quen[] | play 0=libP.so";
        QTest::newRow("Number larger than the entries")
            << File(Net(a + "fac=\"1\"") + Net(a + "fac=\"2\""), kPlay, "40")
            << "net 1=libA.so:-1:Quen[] 2=libA.so:-1:Quen[] | play 0=libP.so";
        // A missing, negative or non-numeric Number drops the whole net section while the play
        // section is still read.
        QTest::newRow("Number missing")
            << QByteArray("<NetSDK><Total>" + Net(a + "fac=\"1\"") +
                          "</Total></NetSDK><PlaySDK><Total Number=\"1\">" + kPlay + "</Total></PlaySDK>")
            << playOnly;
        QTest::newRow("Number negative") << File(Net(a + "fac=\"1\""), kPlay, "-4") << playOnly;
        QTest::newRow("Number not a number") << File(Net(a + "fac=\"1\""), kPlay, "many") << playOnly;
        // Net entries must have fac 0 to 9, so 10, -1 and the out-of-int 12345678901 are dropped;
        // the play entry with fac 12 shows that this range is not applied to play entries.
        QTest::newRow("fac outside 0..9") << File(Net(a + "fac=\"10\"") + Net(a + "fac=\"-1\"") +
                                                      Net(a + "fac=\"12345678901\"") + Net(a + "fac=\"9\""),
                                                  "<PlaySDKName path=\"libP.so\" fac=\"12\" Dirpath=\".\"/>")
                                          << "net 9=libA.so:-1:Quen[] | play 12=libP.so";
        // A later entry replaces an earlier one of the same fac in both sections, and Dirpath "x"
        // and decode "5" are carried over.
        QTest::newRow("a later entry of the same fac wins")
            << File(Net(a + "fac=\"1\"") +
                        Net("path=\"libB.so\" fac=\"1\" Dirpath=\"x\" Info=\"Later\" decode=\"5\""),
                    kPlay + "<PlaySDKName path=\"libA.so\" fac=\"0\" Dirpath=\".\"/>")
            << "net 1=libB.so:5:Later[] | play 0=libA.so";
        // 300 letters plus ".so" makes 303 bytes, past the 255-byte limit.
        const QByteArray longName = QByteArray(300, 'a') + ".so";
        // An over-long path, Dirpath or dependency path rejects its own entry; here that rejects
        // every entry in both sections.
        QTest::newRow("path or Dirpath longer than 255 bytes")
            << File(Net("path=\"" + longName + "\" fac=\"1\" Dirpath=\".\" Info=\"I\" decode=\"-1\"") +
                        Net("path=\"libA.so\" fac=\"2\" Dirpath=\"" + longName +
                            "\" Info=\"I\" decode=\"-1\"") +
                        Net(a + "fac=\"3\"", "<Filepath path=\"" + longName + "\"/>"),
                    "<PlaySDKName path=\"" + longName + "\" fac=\"0\" Dirpath=\".\"/>")
            << none;
        // 200 copies of U+00E9 are 400 UTF-8 bytes; 127 of them are 254 bytes and a 128th would
        // make 256, so the cut falls on a character boundary below 255.
        QTest::newRow("Info longer than 255 bytes is cut at a character")
            << File(Net("path=\"libA.so\" fac=\"1\" Dirpath=\".\" decode=\"-1\" Info=\"" +
                        QString(200, QChar(0xE9)).toUtf8() + "\""),
                    kPlay)
            << QStringLiteral("net 1=libA.so:-1:%1[] | play 0=libP.so").arg(QString(127, QChar(0xE9)));
        // A parent step, an absolute path and a dependency that climbs out through x/../.. each
        // reject their entry.
        QTest::newRow("paths that leave the SDK folder")
            << File(Net("path=\"../libA.so\" fac=\"1\" Dirpath=\".\" Info=\"I\" decode=\"-1\"") +
                        Net("path=\"/usr/lib/libA.so\" fac=\"2\" Dirpath=\".\" Info=\"I\" decode=\"-1\"") +
                        Net(a + "fac=\"3\"", "<Filepath path=\"x/../../dep.so\"/>"),
                    kPlay)
            << QStringLiteral("net  | play 0=libP.so");
        // fac 1 fails on gone.so though dep.so exists, fac 2 on a Filepath without a path;
        // data.bin is accepted as a dependency because it exists, not because it is a library. The
        // play entry's missing dependency rejects it as well.
        QTest::newRow("a missing dependency rejects the entry")
            << File(Net(a + "fac=\"1\"", "<Filepath path=\"dep.so\"/><Filepath path=\"gone.so\"/>") +
                        Net(a + "fac=\"2\"", "<Filepath/>") +
                        Net(a + "fac=\"3\"", "<Filepath path=\"data.bin\"/>"),
                    "<PlaySDKName path=\"libP.so\" fac=\"0\" Dirpath=\".\"><Filepath "
                    "path=\"gone.so\"/></PlaySDKName>")
            << "net 3=libA.so:-1:Quen[data.bin] | play ";
        // The library itself need not exist when the file is read; such an entry keeps no
        // dependencies, so "[]" shows even though gone.so is listed.
        QTest::newRow("a missing library keeps its entry, dependencies unchecked")
            << File(Net("path=\"libNone.so\" fac=\"4\" Dirpath=\".\" Info=\"N\" decode=\"7\"",
                        "<Filepath path=\"gone.so\"/>"),
                    kPlay)
            << "net 4=libNone.so:7:N[] | play 0=libP.so";
    }

    void readsOnlyWhatTheFileHolds()
    {
        QFETCH(QByteArray, file);
        QFETCH(QString, accepted);
        SdkTree tree;
        // Each file holds only "x": their existence is what is checked, and no LoadAll is called,
        // so none is opened.
        for (const char* name : {"libA.so", "libB.so", "libP.so", "dep.so", "data.bin"})
            tree.Write(QString::fromLatin1(name), "x");
        tree.Write(QStringLiteral("SDKInfo.xml"), file);
        // Describe is called without LoadAll, so what is compared comes from reading SDKInfo.xml
        // alone.
        SdkRegistry registry(tree.Bin());
        QCOMPARE(Describe(registry), accepted);
        QCOMPARE(registry.InfoPath(), tree.Sdk() + QStringLiteral("/SDKInfo.xml"));
    }

    // The build's own bin/SDK: the plug-in and the decoder load with every function, family 0 is
    // registered, the dependencies come from the SDK folder, and the current directory stays.
    void loadsTheRunnableTree()
    {
        // Taken before LoadAll so that any change of directory during loading shows up in the
        // comparison that follows.
        const QString cwd = QDir::currentPath();
        SdkRegistry registry(TestPaths::BinDir());
        QCOMPARE(registry.LoadAll(), 0);
        QCOMPARE(QDir::currentPath(), cwd);

        NetSdkApi* net = registry.GetNetSdk(0);
        QVERIFY(net);
        QCOMPARE(net->Fac(), 0);
        QVERIFY(net->LoginDevice.IsExported() && net->MouseClick.IsExported() &&
                net->SetConfigOverNet.IsExported());
        PlaySdkApi* play = registry.GetPlaySdk(0);
        QVERIFY(play);
        QVERIFY(play->OpenStreamEx.IsExported() && play->CloseAudioRecord.IsExported());
        // A port past PLAYAPI_MAX_PORT gets -1 from the real decoder, while a missing function
        // would answer 0, so this proves the call reached the library.
        QCOMPARE(play->GetVolume(PLAYAPI_MAX_PORT + 1), -1); // a real answer, not the neutral 0
        // Family 0 has decode -1 and still gets the decoder of type 0; with decode -1 the family's
        // own number picks the decoder, as fac 3 with no decoder 3 shows in
        // missingExportsGiveNeutralResults.
        QCOMPARE(registry.GetFamilyDecoder(0), play);
        QCOMPARE(registry.GetDecodeType(0), -1);
        QCOMPARE(registry.GetNetSdkCount(), 1);
        QCOMPARE(registry.FirstNetSdk(), net);
        QCOMPARE(registry.NextNetSdk(net), nullptr);
        QCOMPARE(registry.FirstPlaySdk(), play);
        QCOMPARE(registry.NextPlaySdk(play), nullptr);
        // The dependencies must be mapped from the SDK folder's own path, not from a copy found
        // elsewhere.
        QVERIFY(IsMapped((TestPaths::SdkDir() + QStringLiteral("/libLinkwright.so"))));
        QVERIFY(IsMapped((TestPaths::SdkDir() + QStringLiteral("/libPortwarden.so"))));

        MODEL_INFO model;
        // Loading also registers family 0 with CDataManager, and szInfo holds the entry's Info
        // attribute.
        QCOMPARE(CDataManager::GetInstance()->GetModelInfo(0, &model), 0);
        QCOMPARE(model.bEnabled, 1);
        QCOMPARE(QByteArray(model.szInfo), QByteArray("Quen"));

        // A second LoadAll loads nothing again.
        QCOMPARE(registry.LoadAll(), 0);
        // The same pointer shows the second LoadAll kept the existing table rather than building a
        // new one.
        QCOMPARE(registry.GetNetSdk(0), net);
    }

    // The program's registry was built before main on the test's own folder (no SDK there); started
    // from another working directory with an SDKInfo.xml of its own, LoadAll reads the program
    // folder's file and loads from there, and leaves the working directory where it was.
    void loadsFromTheProgramFolderNotTheWorkingDirectory()
    {
        // The four libraries and the build's SDKInfo.xml are copied here, the folder whose bin
        // AppPath is expected to report.
        ScratchTree program;
        program.MakeDir(QStringLiteral("bin/SDK"));
        for (const QString& name : kSdkFiles + QStringList{QStringLiteral("SDKInfo.xml")})
            QVERIFY(QFile::copy((TestPaths::SdkDir() + QStringLiteral("/")) + name,
                                program.Path("bin/SDK/" + name)));
        // The decoy file lists fac 6 with Info "Decoy"; if LoadAll read the working directory's
        // SDK folder, fac 6 would appear.
        QTemporaryDir elsewhere;
        QDir(elsewhere.path()).mkpath(QStringLiteral("SDK"));
        QFile decoy(elsewhere.path() + QStringLiteral("/SDK/SDKInfo.xml"));
        QVERIFY(decoy.open(QIODevice::WriteOnly));
        decoy.write(
            File(Net("path=\"libQuenSDK.so\" fac=\"6\" Dirpath=\".\" Info=\"Decoy\" decode=\"-1\""), kPlay));
        decoy.close();

        // The working directory is put back before any assertion, so a failing check does not
        // leave the process in a directory QTemporaryDir is about to delete.
        const QString cwd = QDir::currentPath();
        QVERIFY(QDir::setCurrent(elsewhere.path()));
        // This is the process-wide registry, not a fresh one built on a tree.
        SdkRegistry* registry = SdkRegistry::GetInstance();
        const int failures = registry->LoadAll();
        const QString after = QDir::currentPath();
        QDir::setCurrent(cwd);

        QCOMPARE(failures, 0);
        // The directory read right after LoadAll must still be elsewhere.
        QCOMPARE(after, elsewhere.path());
        QCOMPARE(registry->AppPath(), program.Bin());
        QVERIFY(registry->GetNetSdk(0) && registry->GetPlaySdk(0));
        // Checked by key, so a decoy entry under fac 6 would fail here even if loading had
        // succeeded.
        QVERIFY(!registry->NetSdkInfos().count(6));
        for (const QString& name : kSdkFiles)
            QVERIFY2(IsMapped(program.Path("bin/SDK/" + name)), qPrintable(name));
    }

    // A listed library that is missing, and one whose dependency is missing: the first family is
    // offered but has no plug-in; the second is neither offered nor loaded.
    void missingLibraryAndMissingDependency()
    {
        SdkTree tree;
        QVERIFY(tree.CopyFromBuild({QStringLiteral("libQuenSDK.so"), QStringLiteral("libLinkwright.so")}));
        tree.Write(QStringLiteral("SDKInfo.xml"),
                   File(Net("path=\"libGone.so\" fac=\"7\" Dirpath=\".\" Info=\"Gone\" decode=\"-1\"") +
                            Net("path=\"libQuenSDK.so\" fac=\"8\" Dirpath=\".\" Info=\"NoDep\" decode=\"-1\"",
                                "<Filepath path=\"libLinkwright.so\"/><Filepath path=\"libPortwarden.so\"/>"),
                        "<PlaySDKName path=\"libNoDecoder.so\" fac=\"3\" Dirpath=\".\"/>"));
        SdkRegistry registry(tree.Bin());
        const QString cwd = QDir::currentPath();
        // The fac 8 entry is already rejected while the file is read, since libPortwarden.so was
        // not copied, so it is not one of the two failures.
        QCOMPARE(registry.LoadAll(), 2); // libGone.so and libNoDecoder.so
        QCOMPARE(QDir::currentPath(), cwd);
        QCOMPARE(registry.GetNetSdk(7), nullptr);
        QCOMPARE(registry.GetNetSdk(8), nullptr);
        QCOMPARE(registry.GetPlaySdk(3), nullptr);
        QCOMPARE(registry.GetNetSdkCount(), 0);
        QCOMPARE(registry.FirstNetSdk(), nullptr);
        MODEL_INFO model;
        // Family 7 is still offered to CDataManager with its Info "Gone" although its library
        // never loaded, while family 8 is unknown and gets -1.
        QCOMPARE(CDataManager::GetInstance()->GetModelInfo(7, &model), 0);
        QCOMPARE(QByteArray(model.szInfo), QByteArray("Gone"));
        QCOMPARE(CDataManager::GetInstance()->GetModelInfo(8, &model), -1);
        // Checked at the tree's own path: the copy of libQuenSDK.so listed for fac 8 must never
        // have been opened.
        QVERIFY(!IsMapped(tree.Sdk() + QStringLiteral("/libQuenSDK.so")));
    }

    // A library that exports only some functions, listed as plug-in of family 2 (decoded by type 5) and
    // as decoder type 5: the missing functions answer the neutral result and say they are missing.
    void missingExportsGiveNeutralResults()
    {
        SdkTree tree;
        // The partial library is copied in as libPartial.so, the name all three entries refer to.
        QVERIFY(tree.Copy(QStringLiteral(PARTIAL_SDK), QStringLiteral("libPartial.so")));
        tree.Write(QStringLiteral("SDKInfo.xml"),
                   File(Net("path=\"libPartial.so\" fac=\"2\" Dirpath=\".\" Info=\"Partial\" decode=\"5\"") +
                            Net("path=\"libPartial.so\" fac=\"3\" Dirpath=\".\" Info=\"Own\" decode=\"-1\""),
                        "<PlaySDKName path=\"libPartial.so\" fac=\"5\" Dirpath=\".\"/>"));
        SdkRegistry registry(tree.Bin());
        QCOMPARE(registry.LoadAll(), 0);

        NetSdkApi* net = registry.GetNetSdk(2);
        QVERIFY(net);
        // The library's own log of calls is reached through the table's module handle, outside the
        // function table.
        const auto calls = reinterpret_cast<const char* (*)()>(dlsym(net->Module(), "PartialSdk_Calls"));
        QVERIFY(calls);
        // Each plug-in entry initialises once, InitSDK first, even with empty relay settings.
        QCOMPARE(QByteArray(calls()), QByteArray("init 2;p2p  0   0;init 3;p2p  0   0;"));

        LOGIN_DEVICE_INFO info{};
        int error = 32;
        // 77 and the 4 channels are the partial library's answers, so the call reached the
        // library.
        QCOMPARE(net->LoginDevice("127.0.0.1", 8000, "u", "p", &info, &error, 0), 77);
        QCOMPARE(info.nTotalChannels, 4);
        QVERIFY(net->LoginDevice.IsExported());
        QVERIFY(!net->QueryRecrodFile.IsExported());
        // A missing function with a pointer result answers 0 without using its arguments, even
        // null ones.
        QCOMPARE(net->QueryRecrodFile(nullptr, nullptr, nullptr), 0);
        int stream = -5;
        QCOMPARE(net->StartRealPlay(77, 0, 0, 0, nullptr, nullptr, &stream), 0);
        QCOMPARE(stream, -5); // a missing function does not touch the out-parameters
        // Missing functions that return bool answer false.
        QCOMPARE(net->GetDevConfig(77, 1, -1, 0, &info, 0, 0, 0), false);
        net->SetMessageCallback(0, nullptr, nullptr); // void: nothing happens
        QCOMPARE(net->Logout(77), false);

        PlaySdkApi* play = registry.GetPlaySdk(5);
        QVERIFY(play);
        // Family 2's decode attribute 5 selects the play entry of fac 5 as its decoder.
        QCOMPARE(registry.GetDecodeType(2), 5);
        QCOMPARE(registry.GetFamilyDecoder(2), play);
        QCOMPARE(registry.GetDecodeType(3), -1);
        QCOMPARE(registry.GetFamilyDecoder(3), nullptr); // no decoder of type 3
        // Unknown families, such as 10 and -1, also answer -1.
        QCOMPARE(registry.GetDecodeType(10), -1);
        QCOMPARE(registry.GetDecodeType(-1), -1);
        // 1003 is the partial library's own answer for port 3, so the decoder table is bound to
        // the same library as the plug-in tables.
        QCOMPARE(play->GetVolume(3), 1003);
        QVERIFY(play->PlayPause(1, true));
        QVERIFY(!play->GetPlayPos.IsExported());
        // A missing function with a float result answers 0.0f.
        QCOMPARE(play->GetPlayPos(1), 0.0f);
        QVERIFY(!play->OpenStreamEx.IsExported());
        QVERIFY(!play->OpenStreamEx(1, 1 << 20, PLAYAPI_STREAM_LIVE, nullptr, PLAYAPI_PICTURE_I420, nullptr));

        // The walk in ascending key, the caller keeping its place.
        QCOMPARE(registry.FirstNetSdk(), net);
        // Both net entries use libPartial.so, yet each fac gets its own table, and the walk goes
        // from fac 2 to fac 3.
        QCOMPARE(registry.NextNetSdk(net), registry.GetNetSdk(3));
        QCOMPARE(registry.NextNetSdk(registry.GetNetSdk(3)), nullptr);
    }

    // A table without a library: every function is missing.
    void noModuleMeansEveryFunctionMissing()
    {
        // Built with a null module, so no function can be resolved.
        NetSdkApi net(1, nullptr, P2pRelaySettings());
        QVERIFY(!net.InitSDK.IsExported());
        QCOMPARE(net.LoginDevice("a", 1, "u", "p", nullptr, nullptr, 0), 0);
        PlaySdkApi play(1, nullptr);
        QCOMPARE(play.GetVolume(0), 0);
        // Neutral results hold here too: 0 for an int and false for a bool, with null
        // out-parameters left untouched.
        QCOMPARE(play.StopSound(), false);
    }
};

// A test runner without a GUI application, which suits a test that only reads files and loads
// libraries.
QTEST_GUILESS_MAIN(TestSdkRegistry)
#include "tst_sdkregistry.moc"
