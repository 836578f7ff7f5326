// A store file that still parses after one byte of it was damaged, but has lost a record to the damage
// (a record made text, renamed, or made a node the program never writes), is refused as one that does
// not parse: the load fails the same way, and the change that would have saved the store leaves the
// file byte for byte as it was. Each store's file is first written by the store itself, so what the
// program writes is what is damaged and what must still load.
#include <QtTest>
#include <cstring>
#include <functional>

#include "AdminRights.h"
#include "AlarmLinkStore.h"
#include "CAppContext.h"
#include "CXmlBackUpManager.h"
#include "CXmlBackupPeriodTimeManager.h"
#include "CXmlUserList.h"
#include "EmapFile.h"
#include "ScratchTree.h"
#include "StoreTestUtil.h"
#include "XMLDeviceInfo.h"
#include "XMLDrivesInfo.h"
#include "XMLMonitorScheme.h"
#include "XMLRoleInfo.h"
#include "XMLUserInfo.h"
#include "XMLViewInfo.h"

using namespace storetest;
using tinyxml2::XMLElement;

namespace {

struct Outcome {
    int load; // the store's load of the file
    int edit; // the change that saves the store
};

// One store: its file, a writer that fills it through the store, and a load followed by a change that
// saves. The account and view files keep nothing in memory, so their load is the one every call makes.
struct StoreKind {
    QString file;                      // its path, in the data folder of the scratch tree
    std::function<void()> write;       // writes a sound file with a few records
    std::function<Outcome()> loadEdit; // loads the file and makes a change that saves it
};

// A user or role of that name with rights on two channels.
template <class Record> Record Account(const char* name)
{
    Record r;
    r.name = QString::fromLatin1(name);
    r.right = QStringLiteral("00");
    r.chnl = {{QStringLiteral("1:0"), QStringLiteral("3")}, {QStringLiteral("1:1"), QStringLiteral("3")}};
    return r;
}

StoreKind Kind(const QString& name, const QString& folder)
{
    const QString path = folder + QLatin1Char('/') + name;
    const QByteArray p = path.toUtf8();
    if (name == QLatin1String("data.xml")) {
        auto addDevice = [](XMLDeviceInfo& s, const char* devName, int org) {
            DEVICE_INFO d;
            std::strcpy(d.szDevName, devName);
            std::strcpy(d.szDevIP, "10.0.0.1");
            d.dwPort = 80;
            d.nTotalChannel = 4;
            d.nOrgID = org;
            s.AddDevice(&d);
        };
        return {path,
                [=] {
                    XMLDeviceInfo s;
                    s.Load(path);
                    ORG_INFO group, child;
                    std::strcpy(group.szOrgName, "A");
                    s.AddOrg(&group);
                    std::strcpy(child.szOrgName, "B");
                    child.nParentID = group.nOrgID;
                    s.AddOrg(&child);
                    addDevice(s, "Gate", group.nOrgID);
                    addDevice(s, "Hall", child.nOrgID);
                    s.AddVideo(VIDEO_CHANNEL{3, child.nOrgID, 0}, nullptr, false);
                    s.RequestSave();
                    s.Save();
                },
                [=] {
                    XMLDeviceInfo s;
                    const int load = s.Load(path);
                    addDevice(s, "New", 0);
                    s.RequestSave();
                    return Outcome{load, s.Save()};
                }};
    }
    if (name == QLatin1String("alarmlink.xml")) {
        return {path,
                [=] {
                    AlarmLinkStore s;
                    s.AddEntry(1, 0, 0); // an entry without items: a self-closing AlarmDevice
                    AlarmLinkItem* item = s.AddEntry(2, 1, 0)->AddItem(1);
                    item->ResetSchedule();
                    AlarmLinkTarget target;
                    target.nDevID = 2;
                    item->AddTarget(target);
                    s.AddEntry(3, 0, 0)->AddItem(3);
                    s.Save(p.constData());
                },
                [=] {
                    AlarmLinkStore s;
                    const int load = s.Load(p.constData());
                    s.AddEntry(9, 0, 0);
                    return Outcome{load, s.Save(p.constData())};
                }};
    }
    if (name == QLatin1String("backup.xml")) {
        return {path,
                [=] {
                    CXmlBackUpManager s;
                    s.Load(p.constData());
                    s.AddDisk(1);
                    s.AddDisk(2);
                    s.AddChannel(1, 0, "Channel1", 2);
                    s.AddChannel(1, 1, "Channel2", 2);
                    s.Save();
                },
                [=] {
                    CXmlBackUpManager s;
                    const int load = s.Load(p.constData());
                    s.AddChannel(9, 0, "Channel1", 2);
                    return Outcome{load, s.Save()};
                }};
    }
    if (name == QLatin1String("backupPeriod.xml")) {
        return {path,
                [=] {
                    CXmlBackupPeriodTimeManager s;
                    s.Load(p.constData());
                    CXmlBackupWeek* day = s.AddWeek(0);
                    day->AddPeriod(0, 2, 0, 3600, 4);
                    day->AddPeriod(1, 2, 7200, 9000, 4);
                    s.AddWeek(1)->AddPeriod(0, 2, 0, 60, 1);
                    s.Save();
                },
                [=] {
                    CXmlBackupPeriodTimeManager s;
                    const int load = s.Load(p.constData());
                    s.AddWeek(6);
                    return Outcome{load, s.Save()};
                }};
    }
    if (name == QLatin1String("MonitorScheme.xml")) {
        return {path,
                [=] {
                    XMLMonitorScheme s;
                    s.Load(p.constData());
                    XMLPlan* plan = s.AddPlan("p");
                    auto* task = new XMLTask(0, "t", 4, 10);
                    plan->AddTask(task);
                    task->GetWindow(0)->AddChannel(1, 0, 0, 10, -1);
                    task->GetWindow(0)->AddChannel(1, 1, 0, 10, -1);
                    plan->AddTask(new XMLTask(0, "u", 1, 5));
                    XMLProject* project = s.AddProject("x");
                    project->AddItemTask(plan->GetId(), 60, 120);
                    project->AddItemTask(plan->GetId(), 180, 240);
                    s.Save();
                },
                [=] {
                    XMLMonitorScheme s;
                    const int load = s.Load(p.constData());
                    s.AddPlan("new");
                    return Outcome{load, s.Save()};
                }};
    }
    if (name == QLatin1String("userlist.xml")) {
        auto add = [](CXmlUserList& s, const char* user) {
            USERLIST_ITEM item;
            std::strcpy(item.name, user);
            s.AddUser(&item);
        };
        return {path,
                [=] {
                    CXmlUserList s;
                    add(s, "admin");
                    add(s, "bob");
                    s.Save(p.constData());
                },
                [=] {
                    CXmlUserList s;
                    const int load = s.Load(p.constData());
                    add(s, "zed");
                    return Outcome{load, s.Save(p.constData())};
                }};
    }
    if (name == QLatin1String("DrivesInfo.xml")) {
        return {path,
                [=] {
                    XMLDrivesInfo s;
                    s.AddPath(QStringLiteral("/media/a"));
                    s.AddPath(QStringLiteral("/media/b"));
                    s.Save(p.constData());
                },
                [=] {
                    XMLDrivesInfo s;
                    const int load = s.Load(p.constData());
                    s.AddPath(QStringLiteral("/media/z"));
                    return Outcome{load, s.Save(p.constData())};
                }};
    }
    if (name == QLatin1String("maps/map.info")) {
        return {path,
                [=] {
                    QDir().mkpath(folder + QStringLiteral("/maps"));
                    EmapDocument doc(path);
                    doc.Load();
                    XMLElement* floor =
                        doc.AddPicture(QStringLiteral("Floor"), QStringLiteral("floor.png"), QString());
                    doc.AddPicture(QStringLiteral("Yard"), QStringLiteral("yard.png"), QString());
                    XMLElement* scene = doc.Xml().NewElement("SCENE");
                    scene->SetAttribute("id", floor->IntAttribute("id"));
                    for (const char* spot : {"IDEV", "IIMG"}) {
                        XMLElement* e = doc.Xml().NewElement(spot);
                        e->SetAttribute("id", 1);
                        e->SetAttribute("posx", 10);
                        e->SetAttribute("posy", 20);
                        scene->InsertEndChild(e);
                    }
                    doc.MapInfo()->InsertEndChild(scene);
                    doc.SaveProgramMade();
                },
                [=] {
                    EmapDocument doc(path);
                    const EmapDocument::LoadResult loaded = doc.Load();
                    doc.AddPicture(QStringLiteral("New"), QStringLiteral("new.png"), QString());
                    return Outcome{loaded == EmapDocument::LoadResult::Loaded ? 0 : int(loaded) + 1000,
                                   doc.Save() ? 0 : -1};
                }};
    }
    if (name == QLatin1String("userinfo.xml")) {
        return {CAppContext::GetInstance()->strUserInfoPath,
                [] {
                    XMLUserInfo::AddUser(Account<USER_INFO>("admin"));
                    XMLUserInfo::AddUser(Account<USER_INFO>("bob"));
                },
                [] {
                    return Outcome{XMLUserInfo::EnsureUserFile(),
                                   XMLUserInfo::AddUser(Account<USER_INFO>("zed"))};
                }};
    }
    if (name == QLatin1String("roleinfo.xml")) {
        return {CAppContext::GetInstance()->strRoleInfoPath,
                [] {
                    XMLRoleInfo::AddRole(Account<ROLE_INFO>("guards"));
                    XMLRoleInfo::AddRole(Account<ROLE_INFO>("keepers"));
                },
                [] {
                    return Outcome{XMLRoleInfo::EnsureRoleFile(),
                                   XMLRoleInfo::AddRole(Account<ROLE_INFO>("zed"))};
                }};
    }
    // viewinfo.xml
    return {CAppContext::GetInstance()->strViewInfoPath,
            [] {
                XMLViewInfo::AddViewGroup(QStringLiteral("g"));
                XMLViewInfo::AddViewGroup(QStringLiteral("h"));
                VIEW_INFO view;
                view.Groudid = QStringLiteral("0");
                view.ScreenNumber = QStringLiteral("4");
                view.Name = QStringLiteral("v");
                view.wnds = {VIEW_WND_INFO{"0", "1", "1", "0", "1", "0", "0"},
                             VIEW_WND_INFO{"1", "1", "1", "1", "1", "0", "0"}};
                XMLViewInfo::AddView(view);
                view.Name = QStringLiteral("w");
                XMLViewInfo::AddView(view);
            },
            [] {
                QMap<QString, QString> groups;
                return Outcome{XMLViewInfo::GetViewGroups(groups),
                               XMLViewInfo::AddViewGroup(QStringLiteral("z"))};
            }};
}

// Each store and the elements of its file that a damage is put on: the first is the store's record,
// which gets every kind of damage; the others get the two that lose them.
const QList<QPair<QString, QStringList>> kTargets{
    {"data.xml", {"Device", "Video", "Org", "GlobalID"}},
    {"alarmlink.xml", {"AlarmDevice", "MotionDetecet", "VideoLost", "Time", "Policy"}},
    {"backup.xml", {"Channel", "Disk"}},
    {"backupPeriod.xml", {"Period", "Week"}},
    {"MonitorScheme.xml", {"Channel", "Plan", "Task", "Window", "ITask"}},
    {"userlist.xml", {"User", "GlobalID"}},
    {"DrivesInfo.xml", {"Drive"}},
    {"userinfo.xml", {"User", "chnl", "MaxID"}},
    {"roleinfo.xml", {"Role", "chnl"}},
    {"viewinfo.xml", {"monitor", "Groud", "Wnd"}},
    {"maps/map.info", {"IMG", "IDEV", "IIMG"}},
};

// The e-map reads every element of its lists whatever its name: a renamed one loses nothing.
bool RenamedIsLost(const QString& store)
{
    return store != QLatin1String("maps/map.info");
}

} // namespace

class TstStoreDamage : public QObject {
    Q_OBJECT
    ScratchTree* tree = nullptr;

private slots:
    void init()
    {
        tree = new ScratchTree;
        tree->MakeDir(QStringLiteral("Organization"));
        HoldAllMenuRights(); // the stores are saved as their pages' users save them
    }
    void cleanup()
    {
        CAppContext::Destroy();
        delete tree;
    }

    void oneByteDamageIsRefusedAndKept_data()
    {
        QTest::addColumn<QString>("store");
        // The damaged byte: at offset from the first occurrence of the needle (-1: the '/' of the first
        // "/>" after it, -2: its first quote), replaced. An empty needle: the sound file.
        QTest::addColumn<QByteArray>("needle");
        QTest::addColumn<int>("offset");
        QTest::addColumn<char>("replacement");
        QTest::addColumn<bool>("lost"); // the damage loses a record
        for (const auto& [store, tags] : kTargets) {
            const QByteArray s = store.toUtf8();
            QTest::newRow(s + ": as the store writes it") << store << QByteArray() << 0 << '\0' << false;
            for (const QString& tag : tags) {
                const QByteArray open = "<" + tag.toUtf8() + " "; // every record has attributes
                const QByteArray t = s + ": <" + tag.toUtf8();
                QTest::newRow(t + " '<' made 'x' (text)") << store << open << 0 << 'x' << true;
                // Its last letter one further on: an element the reader passes over.
                QTest::newRow(t + " renamed") << store << open << int(open.size() - 2)
                                              << char(open.at(open.size() - 2) + 1) << RenamedIsLost(store);
                if (tag != tags.first())
                    continue;
                QTest::newRow(t + " '<!' (a node never written)") << store << open << 1 << '!' << true;
                QTest::newRow(t + " '/' of its '/>' made a blank") << store << open << -1 << ' ' << true;
                QTest::newRow(t + " its first quote made 'x'") << store << open << -2 << 'x' << true;
            }
        }
    }
    void oneByteDamageIsRefusedAndKept()
    {
        QFETCH(QString, store);
        QFETCH(QByteArray, needle);
        QFETCH(int, offset);
        QFETCH(char, replacement);
        QFETCH(bool, lost);
        const StoreKind kind = Kind(store, CAppContext::GetInstance()->strDataPath);
        kind.write();
        const QByteArray sound = ReadAll(kind.file);
        QVERIFY(!sound.isEmpty());

        // What a file that does not parse gives: the sound one cut in the middle.
        WriteAll(kind.file, sound.left(sound.size() / 2));
        const int unparseable = kind.loadEdit().load;
        QVERIFY(unparseable != 0);
        WriteAll(kind.file, sound);

        if (!lost) {
            // The sound file, or a damage that loses nothing, loads, and the change is written to it.
            QByteArray damaged = sound;
            if (!needle.isEmpty())
                damaged[sound.indexOf(needle) + offset] = replacement;
            WriteAll(kind.file, damaged);
            const Outcome outcome = kind.loadEdit();
            QCOMPARE(outcome.load, 0);
            QCOMPARE(outcome.edit, 0);
            QVERIFY(ReadAll(kind.file) != damaged);
            return;
        }

        int at = sound.indexOf(needle);
        QVERIFY2(at >= 0, needle.constData());
        if (offset == -1)
            at = sound.indexOf("/>", at);
        else if (offset == -2)
            at = sound.indexOf('"', at);
        else
            at += offset;
        QVERIFY(at >= 0);
        QByteArray damaged = sound;
        damaged[at] = replacement;
        WriteAll(kind.file, damaged);

        const Outcome outcome = kind.loadEdit();
        QCOMPARE(outcome.load, unparseable);
        QVERIFY(outcome.edit != 0);
        QCOMPARE(ReadAll(kind.file), damaged);
    }

    // What the stores' readers pass over besides their records stays allowed: comments, white space of
    // any kind between the elements, and a declaration at the head.
    void commentsAndWhiteSpaceAreNoDamage_data()
    {
        QTest::addColumn<QString>("store");
        for (const auto& [store, tags] : kTargets)
            QTest::newRow(store.toUtf8()) << store;
    }
    void commentsAndWhiteSpaceAreNoDamage()
    {
        QFETCH(QString, store);
        const StoreKind kind = Kind(store, CAppContext::GetInstance()->strDataPath);
        kind.write();
        QByteArray text = ReadAll(kind.file);
        QByteArray spaced = text;
        spaced.replace("/>", "\t/>\r\n <!-- a note -->\r\n");
        WriteAll(kind.file, spaced);
        QCOMPARE(kind.loadEdit().load, 0);
    }
};

QTEST_GUILESS_MAIN(TstStoreDamage)
#include "tst_store_damage.moc"
