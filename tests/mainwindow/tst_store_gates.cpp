// The last gate of every action that changes a store on a user's request: a logged-in user without the
// right of the page that owns the store is refused (the action's failure, every file of the data folder
// byte for byte as it was, a log line), and a user whose only right is that page's gets it done. Each
// row is one action; a new store's action is one more entry of Actions().
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QRegularExpression>
#include <QTest>
#include <functional>
#include <memory>
#include <vector>

#include "CAppContext.h"
#include "CDataManager.h"
#include "CXmlBackUpManager.h"
#include "CXmlBackupPeriodTimeManager.h"
#include "EmapFile.h"
#include "EmapPictures.h"
#include "LinkageRules.h"
#include "LogicTestData.h"
#include "MenuRights.h"
#include "RecordPlanRules.h"
#include "RestrictedUser.h"
#include "ScratchTree.h"
#include "SystemConfigRules.h"
#include "UserEditRules.h"
#include "XMLMonitorScheme.h"
#include "XMLViewInfo.h"

using namespace RecordPlan;

namespace {

// The same password is used for op1 in the installation and for the "guard" user logged in by each
// row.
constexpr char kPassword[] = "Guard#2026";

// One action a page offers: the right of the page that owns its store, and the action itself, true
// when it was done.
struct StoreAction {
    // Used both in the row names and, with regular-expression characters escaped, in the refusal
    // warning the test waits for.
    const char* name;
    // The one menu right given to the user in the "with the right" row. The "without" row gets
    // every other right.
    int right;
    std::function<bool()> run;
};

// Walks the groups in key order. A group whose name matches wins over a view with the same name in
// that group. If nothing matches, the result is an empty id.
QString ViewId(const QString& name)
{
    QMap<QString, QString> groups;
    XMLViewInfo::GetViewGroups(groups);
    for (auto it = groups.cbegin(); it != groups.cend(); ++it) {
        QMap<QString, QString> views;
        XMLViewInfo::GetViewsOfGroup(views, it.key());
        if (it.value() == name)
            return it.key();
        for (auto v = views.cbegin(); v != views.cend(); ++v)
            if (v.value() == name)
                return v.key();
    }
    return QString();
}

// The password and its confirmation are the same, and the grade is computed from that same
// password, so the rule check sees input that agrees with itself.
UserEditRules::EditInput NewUser(const QString& name)
{
    UserEditRules::EditInput in;
    in.mode = UserEditRules::kAddUser;
    in.name = name;
    in.roleName = QStringLiteral("watchers");
    in.menuMask = MenuRights::kLiveView;
    in.password = in.confirm = QStringLiteral("Watch#2026x");
    in.passwordGrade = UserEditRules::PasswordGrade(in.password);
    return in;
}

// Fetched on each call because MakeInstallation and cleanup replace the instance between rows.
CDataManager* Data()
{
    return CDataManager::GetInstance();
}

// Built anew on every call. The data function stores only an index into this list, so the order of
// the entries must stay the same between the two calls.
std::vector<StoreAction> Actions()
{
    return {
        {"save a view", MenuRights::kLiveView,
         [] {
             VIEW_INFO view;
             // "Hall" and "Day" are the group and view that MakeInstallation writes. The rename
             // and delete actions below look them up by name.
             view.Groudid = ViewId(QStringLiteral("Hall"));
             view.ScreenNumber = QStringLiteral("4");
             view.Name = QStringLiteral("Night");
             return XMLViewInfo::AddView(view) == 0;
         }},
        {"add a view group", MenuRights::kLiveView,
         [] { return XMLViewInfo::AddViewGroup(QStringLiteral("Yard")) == 0; }},
        {"rename a view group", MenuRights::kLiveView,
         [] {
             return XMLViewInfo::RenameViewGroup(ViewId(QStringLiteral("Hall")), QStringLiteral("Lobby")) ==
                    0;
         }},
        {"rename a view", MenuRights::kLiveView,
         [] { return XMLViewInfo::RenameView(ViewId(QStringLiteral("Day")), QStringLiteral("Dusk")) == 0; }},
        {"delete a view", MenuRights::kLiveView,
         [] { return XMLViewInfo::DeleteView(ViewId(QStringLiteral("Day"))) == 0; }},
        {"delete a view group", MenuRights::kLiveView,
         [] { return XMLViewInfo::DeleteViewGroup(ViewId(QStringLiteral("Hall"))) == 0; }},
        {"save the alarm linkage", MenuRights::kEventCfg,
         [] {
             CDataManager* data = Data();
             LinkageEditor editor(data);
             editor.ChooseSource(1, 0, kLinkVideoChannel);
             editor.ShowType(kMotionDetect);
             editor.SetSwitch(LinkageEditor::Switch::Open, true);
             // Save alone is not the whole check. The entry must also be found in the store, with
             // nOpen set.
             const bool saved = editor.Save() == LinkageEditor::SaveResult::Saved;
             // What the alarm handler would find: the working copy reached the store only when saved.
             data->LockAlarmLinks();
             const AlarmLinkEntry* entry = data->GetAlarmLinkStore().FindEntry(1, 0, kLinkVideoChannel);
             const AlarmLinkItem* item = entry ? entry->FindItem(kMotionDetect) : nullptr;
             const bool stored = item && item->nOpen != 0;
             data->UnlockAlarmLinks();
             return saved && stored;
         }},
        {"save the tour plans", MenuRights::kTourTask,
         [] {
             // The result of AddPlan is not checked here; only the result of Save decides this
             // row.
             Data()->GetMonitorScheme().AddPlan("Night round");
             return Data()->GetMonitorScheme().Save() == 0;
         }},
        {"save the record plan's channels", MenuRights::kRecordPlan,
         [] {
             // The installation wrote channels {1, 1, 2}, so a save that goes through changes
             // backup.xml. The "with the right" row needs some file to differ.
             WriteChannels({{1, 0, 2}}, Data()->GetBackupStore());
             return Data()->GetBackupStore().Save() == 0;
         }},
        {"save the record plan's times", MenuRights::kRecordPlan,
         [] {
             CXmlBackupPeriodTimeManager& store = Data()->GetBackupPeriodStore();
             RecordWeek week = ReadWeek(store);
             // A changed span is written back through the same store, so a save that goes through
             // alters backupPeriod.xml.
             week[2][0] = FromSpan({3600, 7200, 1});
             WriteWeek(week, store);
             return store.Save() == 0;
         }},
        {"save the e-map", MenuRights::kEmap,
         [] {
             EmapDocument doc;
             doc.Load();
             return doc.AddPicture(QStringLiteral("Floor 2"), QStringLiteral("floor.png"), QString()) &&
                    doc.Save();
         }},
        {"add a picture to the e-map", MenuRights::kEmap,
         [] {
             QString name, error;
             // strDataPath is the tree's Organization folder, so "/../plan.png" reaches the
             // picture that MakeInstallation saved at the tree's root.
             return CopyPictureIntoMaps(Data()->strDataPath + QStringLiteral("/../plan.png"), EmapFolder(),
                                        &name, &error);
         }},
        {"save a user", MenuRights::kUsers,
         [] { return UserEditRules::Save(NewUser(QStringLiteral("op2"))) == nullptr; }},
        {"move a user to another role", MenuRights::kUsers,
         [] { return UserEditRules::MoveUserToRole(QStringLiteral("op1"), QStringLiteral("admin")) == 0; }},
        {"delete a user", MenuRights::kUsers,
         [] { return UserEditRules::DeleteUser(QStringLiteral("op1")) == 0; }},
        {"delete a role", MenuRights::kUsers,
         [] { return UserEditRules::DeleteRole(QStringLiteral("watchers")) == 0; }},
        {"save the system configuration", MenuRights::kSystemCfg,
         [] {
             CAppContext* ctx = CAppContext::GetInstance();
             SystemConfigValues values =
                 SystemConfigRules::ValuesFromContext(*ctx, SystemConfigRules::SavedSkin(ctx->ConfigPath()));
             // Toggles the value so it always differs from the current one. The installation's 10
             // becomes 30, and a 30 would become 31.
             values.alarmLogDays = values.alarmLogDays == 30 ? 31 : 30;
             const SystemConfigRules::SaveOutcome out =
                 SystemConfigRules::SaveSystemConfig(values, *ctx, nullptr);
             // Both must hold: the file was written, and the running context took the new value.
             return out.configWritten && ctx->nAlarmLogSaveTime == values.alarmLogDays;
         }},
    };
}

// Every file of the data folder with its bytes, but the log database (the login writes it).
QMap<QString, QByteArray> DataFiles()
{
    QMap<QString, QByteArray> files;
    const QString folder = CDataManager::GetInstance()->strDataPath;
    QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        // Matching on the start of the name also drops any file whose name begins with
        // ProcessInfo.db.
        if (QFileInfo(path).fileName().startsWith(QLatin1String("ProcessInfo.db")))
            continue;
        QFile f(path);
        // A file that cannot be opened is still listed, with "?" as its content, so the comparison
        // of names still sees it. Names are relative to the data folder.
        files.insert(QDir(folder).relativeFilePath(path), f.open(QIODevice::ReadOnly) ? f.readAll() : "?");
    }
    return files;
}

} // namespace

class TstStoreGates : public QObject {
    Q_OBJECT
    std::unique_ptr<ScratchTree> m_tree;

    // An installation whose every store exists, written as the administrator: a view group "Hall"
    // with a view "Day", an alarm linkage, a tour plan, a record plan, an e-map, the role "watchers"
    // with its user "op1", and Config.ini. The session that follows is a fresh one of this tree.
    void MakeInstallation()
    {
        m_tree = std::make_unique<ScratchTree>();
        m_tree->Write(QStringLiteral("Organization/Config.ini"), "[Logs]\nAlarmLogSaveTime=10\n");
        m_tree->Write(QStringLiteral("Organization/data.xml"), kRootOnlyDataXml);
        QImage picture(8, 8, QImage::Format_RGB32);
        picture.fill(Qt::darkGreen);
        // The source picture for the "add a picture to the e-map" action.
        QVERIFY(picture.save(m_tree->Path(QStringLiteral("plan.png"))));
        // The singletons from an earlier row are destroyed first, so the ones created next are new
        // for this tree.
        CAppContext::Destroy();
        CDataManager::DestroyInstance();
        CAppContext* ctx = CAppContext::GetInstance();
        // Setup runs as the administrator with every right, so none of the writes below is
        // refused.
        ctx->nUserRight = MenuRights::kAll;
        ctx->strUserName = QStringLiteral("admin");
        CDataManager* data = CDataManager::GetInstance();
        data->currentUserName = QStringLiteral("admin");
        data->LoadAll();
        UseDataFolderForUsers();

        QCOMPARE(XMLViewInfo::CreateViewFile(QStringLiteral("Hall")), 0);
        VIEW_INFO day;
        day.Groudid = ViewId(QStringLiteral("Hall"));
        day.ScreenNumber = QStringLiteral("1");
        day.Name = QStringLiteral("Day");
        QCOMPARE(XMLViewInfo::AddView(day), 0);
        QCOMPARE(data->SaveAlarmLinks(), 0);
        QVERIFY(data->GetMonitorScheme().AddPlan("Day round"));
        QCOMPARE(data->GetMonitorScheme().Save(), 0);
        WriteChannels({{1, 1, 2}}, data->GetBackupStore());
        QCOMPARE(data->GetBackupStore().Save(), 0);
        WriteWeek(ReadWeek(data->GetBackupPeriodStore()), data->GetBackupPeriodStore());
        QCOMPARE(data->GetBackupPeriodStore().Save(), 0);
        EmapDocument map;
        map.Load();
        QVERIFY(map.AddPicture(QStringLiteral("Floor 1"), QStringLiteral("floor.png"), QString()));
        QVERIFY(map.Save());
        StoreRole(QStringLiteral("admin"), MenuRights::kAll);
        StoreRole(QStringLiteral("watchers"), MenuRights::kLiveView);
        StoreUser(QStringLiteral("op1"), kPassword, QStringLiteral("watchers"), MenuRights::kLiveView);
        // Each store must exist on disk before the row runs, so the before and after snapshots
        // compare real files.
        for (const char* store :
             {"viewinfo.xml", "alarmlink.xml", "MonitorScheme.xml", "backup.xml", "backupPeriod.xml",
              "maps/map.info", "roleinfo.xml", "userinfo.xml", "Config.ini"})
            QVERIFY2(QFileInfo::exists(data->strDataPath + QLatin1Char('/') + QLatin1String(store)), store);
        CDataManager::DestroyInstance();
    }

private slots:
    void cleanup()
    {
        // The singletons go before the tree is reset, so neither outlives the folder it was loaded
        // from.
        CDataManager::DestroyInstance();
        CAppContext::Destroy();
        m_tree.reset();
    }

    void onlyTheOwningPagesRightChangesAStore_data()
    {
        QTest::addColumn<int>("action");
        QTest::addColumn<bool>("hasRight");
        const std::vector<StoreAction> actions = Actions();
        for (int i = 0; i < int(actions.size()); ++i) {
            // Two rows per action, each carrying only the action's index into Actions().
            QTest::addRow("%s, without the right", actions[i].name) << i << false;
            QTest::addRow("%s, with the right", actions[i].name) << i << true;
        }
    }
    void onlyTheOwningPagesRightChangesAStore()
    {
        QFETCH(int, action);
        QFETCH(bool, hasRight);
        MakeInstallation();
        // A failed QVERIFY inside MakeInstallation returns only from that helper, so the test
        // stops here itself.
        QVERIFY(!QTest::currentTestFailed());
        const StoreAction row = Actions()[action];
        // For example, for an action owned by kUsers, the "without" row's user holds kAll with
        // only the kUsers bit cleared.
        const int mask = hasRight ? row.right : (MenuRights::kAll & ~row.right);
        LogInRestrictedUser(QStringLiteral("guard"), kPassword, mask, {});
        QVERIFY(!QTest::currentTestFailed());
        QCOMPARE(CAppContext::GetInstance()->nUserRight, mask);

        // Taken after the login, so whatever the login writes outside the log database counts as
        // part of the starting state.
        const QMap<QString, QByteArray> before = DataFiles();
        // The warning has to appear: a refusal that logs no line, or a different line, fails the
        // row.
        if (!hasRight)
            QTest::ignoreMessage(
                QtWarningMsg,
                QRegularExpression(QStringLiteral("^refused to %1: the user \"guard\" lacks the right")
                                       .arg(QRegularExpression::escape(row.name))));
        QCOMPARE(row.run(), hasRight);
        const QMap<QString, QByteArray> after = DataFiles();
        if (hasRight) {
            QVERIFY2(after != before, "the action changed no file");
            return;
        }
        // Neither an added nor a removed file is allowed, and every remaining file must match byte
        // for byte. The failure message names the file that changed.
        QCOMPARE(after.keys(), before.keys());
        for (auto it = before.cbegin(); it != before.cend(); ++it)
            QVERIFY2(after.value(it.key()) == it.value(), qPrintable(it.key() + QStringLiteral(" changed")));
    }
};

QTEST_MAIN(TstStoreGates)
#include "tst_store_gates.moc"
