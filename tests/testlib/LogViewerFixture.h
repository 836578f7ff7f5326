#pragma once
// The log viewer's tests and benchmark: a ProcessInfo.db made in one statement inside one transaction (SQLite
// counts the rows and writes their times itself), and a page's surroundings: an installation tree with a skin
// and the English language, a data manager holding kLogDevices devices (ids kFirstDevice and up) and its log
// store opened on the database's folder for the user "operator" (Ready() tells whether all of it was made).
//
// Alarm row i (0-based, oldest first): device kFirstDevice + i % 8, type (i / 8) % 10 (9 is no alarm
// type), channel (i / 80) % 16, time kLogT0 + i * kAlarmStepSec. Operation row i: time kLogT0 + i *
// kOperationStepSec, description OperationText(i). GUI thread.
#include <QDateTime>
#include <QDir>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include "CDataManager.h"
#include "FieldText.h"
#include "LogicTestData.h"
#include "ScratchData.h"
#include "SkinFixture.h"

constexpr int kLogDevices = 8;
constexpr int kFirstDevice = 1;
constexpr int kAlarmStepSec = 2;
constexpr int kOperationStepSec = 100;
// 2024-06-03 00:00 local time: a month without a change of daylight saving time in most zones.
inline const int64_t kLogT0 = QDateTime(QDate(2024, 6, 3), QTime(0, 0)).toSecsSinceEpoch();
inline const QString kLogUser = QStringLiteral("operator");

struct AlarmRow {
    int dev, type, channel;
    int64_t time;
};
inline AlarmRow AlarmRowAt(int i)
{
    return {kFirstDevice + i % kLogDevices, (i / kLogDevices) % 10, (i / 80) % 16,
            kLogT0 + int64_t(i) * kAlarmStepSec};
}
inline QString OperationText(int i)
{
    return QStringLiteral("Login #%1 <from> \"desk\" & 'co'").arg(i);
}

// Makes folder/ProcessInfo.db with the store's tables for kLogUser and the rows; false on any error.
inline bool MakeLogDatabase(const QString& folder, int alarmRows, int operationRows)
{
    QDir().mkpath(folder);
    bool ok = false;
    {
        CLogStore store;
        if (!store.Open(folder))
            return false;
        store.SetUser(kLogUser);
        if (!store.CreateUserTables())
            return false;
    }
    const QString connection = QStringLiteral("log-fixture");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        db.setDatabaseName(QDir(folder).filePath(QStringLiteral("ProcessInfo.db")));
        ok = db.open() && db.transaction();
        QSqlQuery q(db);
        auto run = [&](const QString& sql, const QVariantList& values) {
            if (!ok)
                return;
            q.prepare(sql);
            for (const QVariant& v : values)
                q.addBindValue(v);
            ok = q.exec();
            if (!ok)
                qWarning("log fixture: %s", qPrintable(q.lastError().text()));
        };
        run(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i + 1 < ?) "
                           "INSERT INTO \"alarm%1\"(devID, channelNo, alarmType, receiveTime) "
                           "SELECT ? + i % %2, (i / 80) % 16, (i / %2) % 10, "
                           "datetime(? + i * %3, 'unixepoch', 'localtime') FROM n")
                .arg(kLogUser)
                .arg(kLogDevices)
                .arg(kAlarmStepSec),
            {alarmRows, kFirstDevice, qint64(kLogT0)});
        run(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i + 1 < ?) "
                           "INSERT INTO \"operater%1\"(receiveTime, description) "
                           "SELECT datetime(? + i * %2, 'unixepoch', 'localtime'), "
                           "printf('Login #%d <from> \"desk\" & ''co''', i) FROM n")
                .arg(kLogUser)
                .arg(kOperationStepSec),
            {operationRows, qint64(kLogT0)});
        ok = ok && db.commit();
        q.finish();
        db.close();
    }
    QSqlDatabase::removeDatabase(connection);
    return ok;
}

// The page's surroundings over a database folder (see the file's head).
class LogViewerFixture : public SkinFixture {
public:
    explicit LogViewerFixture(const QString& dbFolder, int style = 1) : SkinFixture(style, true)
    {
        CDataManager* mgr = LoadScratchData(Tree(), kRootOnlyDataXml);
        if (!mgr)
            return;
        mgr->currentUserName = kLogUser;
        for (int d = 0; d < kLogDevices; ++d) {
            const QByteArray name = d == 1 ? QByteArray() : "NVR " + QByteArray::number(d);
            const QByteArray address = "10.0.0." + QByteArray::number(d + 1);
            if (AddDevice(name.constData(), address.constData()) != kFirstDevice + d)
                return;
        }
        CLogStore& store = mgr->GetLogStore();
        if (!store.Open(dbFolder))
            return;
        store.SetUser(kLogUser);
        m_ready = true;
    }
    ~LogViewerFixture() { CDataManager::DestroyInstance(); }

    bool Ready() const { return m_ready; }

    static int AddDevice(const char* name, const char* address) { return AddNamedDevice(name, address); }
    static CLogStore& Store() { return CDataManager::GetInstance()->GetLogStore(); }

private:
    bool m_ready = false;
};
