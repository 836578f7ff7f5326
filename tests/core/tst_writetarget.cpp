// Where a write of a chosen path lands, as the system opens it, and whether that is the data folder:
// links on the way and at the end (dangling ones too), ".." after a link, relative paths, a bind
// mount of the data folder and a hard link to a store, each built for real in a scratch tree.
#include <QDir>
#include <QFile>
#include <QtTest>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "CInitLanguage.h"
#include "ProgramDir.h"
#include "SafeFile.h"
#include "ScratchTree.h"

namespace {

// "@" at the start of a link's target stands for the tree's root; other targets are kept as written
// (relative to the link's folder).
QString Expand(const ScratchTree& tree, const QString& text)
{
    return text.startsWith(QLatin1Char('@')) ? tree.Root() + text.mid(1) : text;
}

// Makes the links "where->target" (where relative to the tree).
bool MakeLinks(const ScratchTree& tree, const QStringList& links)
{
    for (const QString& link : links) {
        const QStringList parts = link.split(QStringLiteral("->"));
        const QString where = tree.Path(parts.value(0));
        QDir().mkpath(QFileInfo(where).absolutePath());
        if (::symlink(QFile::encodeName(Expand(tree, parts.value(1))).constData(),
                      QFile::encodeName(where).constData()) != 0)
            return false;
    }
    return true;
}

QByteArray Bytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(unreadable)");
}

// Restores the working folder a row changed.
class WorkingFolder {
public:
    WorkingFolder() : m_before(QDir::currentPath()) {}
    ~WorkingFolder() { QDir::setCurrent(m_before); }

private:
    QString m_before;
};

const QByteArray kUsers = "<UserInfo><user name=\"admin\"/></UserInfo>\n";

} // namespace

class TstWriteTarget : public QObject {
    Q_OBJECT
private slots:
    // Every row: the links made, the path chosen (relative to the tree, or taken from the working
    // folder "out" when it starts with "./"), whether it is judged in the data folder, and the file a
    // write lands in (relative to the tree; "-" not checked).
    void judgedByWhatTheSystemOpens_data()
    {
        QTest::addColumn<QStringList>("links");
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("inside");
        QTest::addColumn<QString>("lands");
        const QStringList none;
        QTest::newRow("a store") << none << "Organization/userinfo.xml" << true
                                 << "Organization/userinfo.xml";
        QTest::newRow("a new file there") << none << "Organization/devices.xml" << true << "-";
        QTest::newRow("the folder itself") << none << "Organization" << true << "Organization";
        QTest::newRow("a missing folder in it") << none << "Organization/none/x.xml" << true << "-";
        QTest::newRow("through .. by name")
            << none << "bin/../Organization/Config.ini" << true << "Organization/Config.ini";
        QTest::newRow("outside") << none << "out/list.xml" << false << "out/list.xml";
        QTest::newRow("a missing folder outside") << none << "out/none/x.xml" << false << "out/none/x.xml";
        QTest::newRow("a file named like the folder")
            << none << "out/Organization" << false << "out/Organization";
        // A link is replaced by its target before the ".." after it applies.
        QTest::newRow("a link, then ..") << QStringList{"out/lnk->@/Organization/maps"}
                                         << "out/lnk/../userinfo.xml" << true << "Organization/userinfo.xml";
        QTest::newRow("a relative link, then ..")
            << QStringList{"out/deep/b->../../bin"} << "out/deep/b/../Organization/x.xml" << true
            << "Organization/x.xml";
        QTest::newRow("a link out of the folder, then ..")
            << QStringList{"Organization/maps/up->@/out/deep/dir"} << "Organization/maps/up/../list.xml"
            << false << "out/deep/list.xml";
        QTest::newRow("a link out of the folder") << QStringList{"Organization/away->@/out"}
                                                  << "Organization/away/list.xml" << false << "out/list.xml";
        // A final link is followed: the write replaces or creates what it names.
        QTest::newRow("a link to a store") << QStringList{"out/list.xml->@/Organization/userinfo.xml"}
                                           << "out/list.xml" << true << "Organization/userinfo.xml";
        QTest::newRow("a dangling link into the folder")
            << QStringList{"out/list.xml->@/Organization/MonitorScheme.xml"} << "out/list.xml" << true
            << "Organization/MonitorScheme.xml";
        QTest::newRow("a chain of links")
            << QStringList{"out/a.xml->b.xml", "out/b.xml->../Organization/c.xml"} << "out/a.xml" << true
            << "Organization/c.xml";
        QTest::newRow("a link whose text holds a link and ..")
            << QStringList{"out/lnk->@/Organization/maps", "out/rel.xml->lnk/../userinfo.xml"}
            << "out/rel.xml" << true << "Organization/userinfo.xml";
        // Qt's own reading of such a link collapses its ".." by name (to the data folder here); the
        // system, and the write, follow the link inside it first, which leads out.
        QTest::newRow("a link whose text reaches the folder by name only")
            << QStringList{"out/d->@/Organization", "Organization/lnk2->@/out/deep/dir",
                           "out/list.xml->d/lnk2/../userinfo.xml"}
            << "out/list.xml" << false << "out/deep/userinfo.xml";
        QTest::newRow("a dangling link outside")
            << QStringList{"out/list.xml->gone/x.xml"} << "out/list.xml" << false << "out/gone/x.xml";
        QTest::newRow("a loop of links") << QStringList{"out/l1.xml->l2.xml", "out/l2.xml->l1.xml"}
                                         << "out/l1.xml" << true << "out/l1.xml";
        QTest::newRow("a loop of folder links")
            << QStringList{"out/d1->d2", "out/d2->d1"} << "out/d1/x.xml" << false << "-";
        // Relative paths start at the working folder; "~" is a name like any other.
        QTest::newRow("relative, through a link")
            << QStringList{"out/lnk->@/Organization/maps"} << "./lnk/../userinfo.xml" << true
            << "Organization/userinfo.xml";
        QTest::newRow("relative, up into the tree")
            << none << "./../Organization/Config.ini" << true << "Organization/Config.ini";
        QTest::newRow("a tilde") << none << "./~/list.xml" << false << "out/~/list.xml";
    }
    void judgedByWhatTheSystemOpens()
    {
        QFETCH(QStringList, links);
        QFETCH(QString, path);
        QFETCH(bool, inside);
        QFETCH(QString, lands);
        ScratchTree tree;
        tree.Write(QStringLiteral("Organization/userinfo.xml"), kUsers);
        tree.Write(QStringLiteral("Organization/Config.ini"), "[Login]\nFirst=false\n");
        tree.MakeDir(QStringLiteral("Organization/maps"));
        tree.MakeDir(QStringLiteral("out/deep/dir"));
        tree.MakeDir(QStringLiteral("out/~"));
        QVERIFY(MakeLinks(tree, links));
        WorkingFolder restore;
        QString chosen = tree.Path(path);
        if (path.startsWith(QLatin1String("./"))) {
            QVERIFY(QDir::setCurrent(tree.Path(QStringLiteral("out"))));
            chosen = path.mid(2);
        }
        QCOMPARE(IsInDataFolder(chosen), inside);
        if (lands != QLatin1String("-"))
            QCOMPARE(WriteTargetPath(chosen), tree.Path(lands));
        if (inside)
            return;
        // Written where it was judged, the file lands there and the stores keep their bytes.
        const QString target = WriteTargetPath(chosen);
        const bool written = SafeWriteFile(target, "<DeviceList/>\n");
        if (lands != QLatin1String("-") && !lands.startsWith(QLatin1String("out/gone")) &&
            !lands.startsWith(QLatin1String("out/none")))
            QVERIFY(written);
        if (written)
            QCOMPARE(Bytes(target), QByteArray("<DeviceList/>\n"));
        QCOMPARE(Bytes(tree.Path(QStringLiteral("Organization/userinfo.xml"))), kUsers);
        QCOMPARE(QDir(tree.Path(QStringLiteral("Organization"))).entryList(QDir::Files),
                 (QStringList{"Config.ini", "userinfo.xml"}));
    }

    // The one check of the exports: every folder of the program refused with its reason, also reached
    // through a link; a folder the operator made in the tree, or a file beside the program's folders,
    // allowed; an existing target that is no regular file refused. Every row: the links made (as
    // above), the path chosen (relative to the tree), and the refusal
    // ("" none, "data" the data folder's, "folder:F" the program folder F's, "file:P" that P, relative
    // to the tree, is no ordinary file; "file:device" that the device file out/null (or, where the test
    // may make no device, /dev/null it links to) is none).
    void programFoldersAndOddTargetsAreRefused_data()
    {
        QTest::addColumn<QStringList>("links");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("refusal");
        const QStringList none;
        QTest::newRow("the program") << none << "bin/Zorvik"
                                     << "folder:bin";
        QTest::newRow("a library") << none << "bin/libMP4.so"
                                   << "folder:bin";
        QTest::newRow("a new file in a folder of bin") << none << "bin/SDK/x.xml"
                                                       << "folder:bin";
        QTest::newRow("a language file") << none << "Language/Chinese.ini"
                                         << "folder:Language";
        QTest::newRow("a sound") << none << "sound/en/motion detect.wav"
                                 << "folder:sound";
        QTest::newRow("the dark skin") << none << "ResourcesBlank/Common/Warning_tip.png"
                                       << "folder:ResourcesBlank";
        QTest::newRow("the light skin") << none << "ResourcesWhite/new.qss"
                                        << "folder:ResourcesWhite";
        QTest::newRow("User") << none << "User/Config.ini"
                              << "folder:User";
        QTest::newRow("the data folder") << none << "Organization/userinfo.xml"
                                         << "data";
        QTest::newRow("a link to a language file")
            << QStringList{"out/list.xml->@/Language/Chinese.ini"} << "out/list.xml"
            << "folder:Language";
        QTest::newRow("a link to bin") << QStringList{"out/lnk->@/bin"} << "out/lnk/libMP4.so"
                                       << "folder:bin";
        QTest::newRow("a link into sound, then ..")
            << QStringList{"out/lnk->@/sound/en"} << "out/lnk/../zh_cn/x.wav"
            << "folder:sound";
        QTest::newRow("a dangling link into User")
            << QStringList{"out/list.xml->@/User/new.ini"} << "out/list.xml"
            << "folder:User";
        QTest::newRow("the operator's folder in the tree") << none << "exports/list.xml"
                                                           << "";
        QTest::newRow("a file beside the program's folders") << none << "list.xml"
                                                             << "";
        QTest::newRow("a link out of the tree") << QStringList{"exports/out->@/out"} << "exports/out/x.ini"
                                                << "";
        QTest::newRow("a file named like a program folder") << none << "out/Language"
                                                            << "";
        QTest::newRow("a pipe") << none << "out/fifo"
                                << "file:out/fifo";
        QTest::newRow("a link to a pipe") << QStringList{"out/list.xml->fifo"} << "out/list.xml"
                                          << "file:out/fifo";
        QTest::newRow("a device") << none << "out/null"
                                  << "file:device";
        QTest::newRow("a link to a device") << QStringList{"out/list.xml->null"} << "out/list.xml"
                                            << "file:device";
        QTest::newRow("a folder") << none << "out/deep"
                                  << "file:out/deep";
        QTest::newRow("a loop of links")
            << QStringList{"out/l1.xml->l2.xml", "out/l2.xml->l1.xml"} << "out/l1.xml"
            << "file:out/l1.xml";
    }
    void programFoldersAndOddTargetsAreRefused()
    {
        QFETCH(QStringList, links);
        QFETCH(QString, path);
        QFETCH(QString, refusal);
        ScratchTree tree;
        const QByteArray program = "\x7f"
                                   "ELF program";
        for (const char* file :
             {"bin/Zorvik", "bin/libMP4.so", "Language/Chinese.ini", "sound/en/motion detect.wav",
              "ResourcesBlank/Common/Warning_tip.png", "User/Config.ini", "Organization/userinfo.xml"})
            tree.Write(QLatin1String(file), program);
        for (const char* folder : {"bin/SDK", "sound/zh_cn", "ResourcesWhite", "exports", "out/deep"})
            tree.MakeDir(QLatin1String(folder));
        QCOMPARE(::mkfifo(QFile::encodeName(tree.Path(QStringLiteral("out/fifo"))).constData(), 0600), 0);
        const QString device = MakeDeviceFile(tree.Path(QStringLiteral("out/null")));
        if (device != tree.Path(QStringLiteral("out/null")))
            QVERIFY(QFile::link(device, tree.Path(QStringLiteral("out/null"))));
        QVERIFY(MakeLinks(tree, links));
        const QString chosen = tree.Path(path);
        const QString target = WriteTargetPath(chosen);
        QString reason;
        const bool refused = IsProtectedTarget(target, &reason);
        QCOMPARE(refused, !refusal.isEmpty());
        QCOMPARE(IsProtectedTarget(target), refused);
        const QString named = refusal.section(QLatin1Char(':'), 1);
        const QString namedPath = named == QLatin1String("device") ? device : tree.Path(named);
        if (refusal == QLatin1String("data"))
            QCOMPARE(reason, Translate(kDataFolderTargetKey));
        else if (refusal.startsWith(QLatin1String("folder:")))
            QCOMPARE(reason, Translate(kProgramFolderTargetKey).arg(QDir::toNativeSeparators(namedPath)));
        else if (refusal.startsWith(QLatin1String("file:")))
            QCOMPARE(reason, Translate(kNotAFileTargetKey).arg(QDir::toNativeSeparators(namedPath)));
        if (refused)
            return;
        QVERIFY(reason.isEmpty());
        QVERIFY(SafeWriteFile(target, "<DeviceList/>\n"));
        QCOMPARE(Bytes(target), QByteArray("<DeviceList/>\n"));
    }

    // The data folder reached through another path of the same folder (a bind mount) is the data folder.
    void aBindMountOfTheDataFolderIsIt()
    {
        ScratchTree tree;
        tree.Write(QStringLiteral("Organization/userinfo.xml"), kUsers);
        tree.MakeDir(QStringLiteral("out/mnt"));
        const QByteArray mountPoint = QFile::encodeName(tree.Path(QStringLiteral("out/mnt")));
        if (::mount(QFile::encodeName(tree.Path(QStringLiteral("Organization"))).constData(),
                    mountPoint.constData(), nullptr, MS_BIND, nullptr) != 0)
            QSKIP(qPrintable(QStringLiteral("this machine does not let the test bind-mount a folder: %1")
                                 .arg(QString::fromLocal8Bit(std::strerror(errno)))));
        const auto unmount = qScopeGuard([&] { ::umount2(mountPoint.constData(), MNT_DETACH); });
        QVERIFY(IsInDataFolder(tree.Path(QStringLiteral("out/mnt/userinfo.xml"))));
        QVERIFY(IsInDataFolder(tree.Path(QStringLiteral("out/mnt/new.xml"))));
        QVERIFY(IsInDataFolder(tree.Path(QStringLiteral("out/mnt"))));
        QVERIFY(!IsInDataFolder(tree.Path(QStringLiteral("out/list.xml"))));
        QVERIFY(IsProtectedTarget(tree.Path(QStringLiteral("out/mnt/userinfo.xml"))));
        // Another folder of the program, mounted so, is that folder.
        tree.Write(QStringLiteral("Language/Chinese.ini"), "[String]\n");
        tree.MakeDir(QStringLiteral("out/lang"));
        const QByteArray languages = QFile::encodeName(tree.Path(QStringLiteral("out/lang")));
        QCOMPARE(::mount(QFile::encodeName(tree.Path(QStringLiteral("Language"))).constData(),
                         languages.constData(), nullptr, MS_BIND, nullptr),
                 0);
        const auto unmountLanguages = qScopeGuard([&] { ::umount2(languages.constData(), MNT_DETACH); });
        QCOMPARE(ProgramFolderOf(tree.Path(QStringLiteral("out/lang/Chinese.ini"))),
                 tree.Path(QStringLiteral("Language")));
        QVERIFY(IsProtectedTarget(tree.Path(QStringLiteral("out/lang/English.ini"))));
        QVERIFY(!IsProtectedTarget(tree.Path(QStringLiteral("out/list.xml"))));
    }

    // A hard link elsewhere to a store is outside: the write replaces the link's name by a new file,
    // and the store keeps its bytes.
    void aHardLinkToAStoreIsReplacedNotWrittenThrough()
    {
        ScratchTree tree;
        tree.Write(QStringLiteral("Organization/userinfo.xml"), kUsers);
        tree.MakeDir(QStringLiteral("out"));
        const QString link = tree.Path(QStringLiteral("out/users.xml"));
        QCOMPARE(::link(QFile::encodeName(tree.Path(QStringLiteral("Organization/userinfo.xml"))).constData(),
                        QFile::encodeName(link).constData()),
                 0);
        QVERIFY(!IsInDataFolder(link));
        QVERIFY(SafeWriteFile(WriteTargetPath(link), "<DeviceList/>\n"));
        QCOMPARE(Bytes(link), QByteArray("<DeviceList/>\n"));
        QCOMPARE(Bytes(tree.Path(QStringLiteral("Organization/userinfo.xml"))), kUsers);
    }

    // A folder whose place cannot be told counts as the program's: the guard refuses it and says why.
    // Here the folder above cannot be opened, for the process has no descriptor left after the guard's
    // own copy of the folder's.
    void anUnjudgeableFolderIsRefused()
    {
        ScratchTree tree;
        tree.MakeDir(QStringLiteral("out"));
        const int folder = ::open(QFile::encodeName(tree.Path(QStringLiteral("out"))).constData(),
                                  O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        QVERIFY(folder >= 0);
        const auto closeFolder = qScopeGuard([&] { ::close(folder); });
        QString reason;
        QVERIFY(!IsInProgramFolder(folder, &reason));
        QVERIFY(reason.isEmpty());
        const QString expected =
            Translate(kUnjudgedFolderTargetKey).arg(QString::fromLocal8Bit(std::strerror(EMFILE)));

        struct rlimit before;
        QCOMPARE(::getrlimit(RLIMIT_NOFILE, &before), 0);
        struct rlimit few = before;
        few.rlim_cur = std::min<rlim_t>(before.rlim_cur, 512);
        QCOMPARE(::setrlimit(RLIMIT_NOFILE, &few), 0);
        std::vector<int> taken;
        const auto giveBack = qScopeGuard([&] {
            for (const int fd : taken)
                ::close(fd);
            ::setrlimit(RLIMIT_NOFILE, &before);
        });
        // Every descriptor taken but one.
        for (int fd; (fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC)) >= 0;)
            taken.push_back(fd);
        QCOMPARE(errno, EMFILE);
        QVERIFY(!taken.empty());
        ::close(taken.back());
        taken.pop_back();
        reason.clear();
        const bool refused = IsInProgramFolder(folder, &reason);
        QVERIFY(refused);
        QCOMPARE(reason, expected);
    }

    void emptyPathIsNoTarget()
    {
        ScratchTree tree;
        QVERIFY(!IsInDataFolder(QString()));
        QCOMPARE(WriteTargetPath(QString()), QString());
    }
};

QTEST_GUILESS_MAIN(TstWriteTarget)
#include "tst_writetarget.moc"
