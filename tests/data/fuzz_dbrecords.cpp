// The records read back from the program's databases when their rows are of arbitrary types and
// bytes (a damaged or hostile ProcessInfo.db or StoryageInfo.db): the input's rows are stored through
// SQLite's own API, then read with the queries the log viewer, the playback search, the disk recycler
// and the start-up recovery run. Every text field read back is terminated within its field, and no
// query hands out more rows than asked.
#include <QCoreApplication>
#include <QDir>
#include <QString>
#include <cstdint>
#include <cstring>
#include <sqlite3.h>
#include <string>
#include <vector>

#include "../testlib/FuzzRequire.h"
#include "../testlib/FuzzScratch.h"
#include "CLogStore.h"
#include "CRecordIndexDb.h"

namespace {

// The input read from its front; past its end every read gives zeros.
class Bytes {
public:
    Bytes(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}
    bool More() const { return m_at < m_size; }
    // Once the input is used up the position stops moving and every further read gives 0, so
    // More() stays false from then on.
    uint8_t Byte() { return m_at < m_size ? m_data[m_at++] : 0; }
    // Reads eight bytes most significant first, so bytes 01 02 03 04 05 06 07 08 give
    // 0x0102030405060708; if the input ends early the missing low bytes are zero.
    int64_t Word()
    {
        uint64_t v = 0;
        for (int i = 0; i < 8; ++i)
            v = (v << 8) | Byte();
        return int64_t(v);
    }
    std::string Text()
    {
        // The length is three times one length byte, so 0 to 765 bytes, cut short where the input
        // ends; a length byte of 10 asks for 30 bytes.
        const size_t n = std::min<size_t>(Byte() * 3u, m_size - std::min(m_at, m_size));
        std::string s(reinterpret_cast<const char*>(m_data + m_at), n);
        m_at += n;
        return s;
    }

private:
    const uint8_t* m_data;
    size_t m_size;
    size_t m_at = 0;
};

// One table the inserts can write to: its columns in the order they are bound, and for each column
// the value that bind choice 5 writes, so some rows match what the queries ask for.
struct Table {
    const char* name;
    std::vector<const char*> columns;
    std::vector<int64_t> matchInts;      // what the queries look for, by column (for type 5)
    std::vector<const char*> matchTexts; // the same for text columns (null: the int)
};

// Built once on first use; an input byte modulo the size of this list picks the table of each row,
// so the order here fixes that mapping.
const std::vector<Table>& Tables()
{
    static const std::vector<Table> tables = [] {
        const std::vector<const char*> record = {"devID",     "ip",         "channelNo",
                                                 "startTime", "endTime",    "recordType",
                                                 "filesize",  "fileDriver", "filePath"};
        // The values follow the column names above: device 1, channel 1, times 1000 to 2000 and
        // record type 1, all inside what the channel query below asks for; ManualRecord differs
        // only in its record type of 4.
        const std::vector<int64_t> recordInts = {1, 0, 1, 1000, 2000, 1, 100, 0, 0};
        const std::vector<const char*> recordTexts = {nullptr, "127.0.0.1", nullptr, nullptr,     nullptr,
                                                      nullptr, nullptr,     "D",     "/tmp/a.mp4"};
        std::vector<Table> t;
        t.push_back({"TimeRecord", record, recordInts, recordTexts});
        t.push_back({"ManualRecord", record, {1, 0, 1, 1000, 2000, 4, 100, 0, 0}, recordTexts});
        t.push_back({"Picture", record, recordInts, recordTexts});
        t.push_back({"OpenRecord",
                     {"filePath", "devID", "ip", "channelNo", "startTime", "recordType", "writerPid"},
                     {0, 1, 0, 1, 1000, 1, 1},
                     {"/tmp/b.mp4", nullptr, "127.0.0.1", nullptr, nullptr, nullptr, nullptr}});
        t.push_back({"\"alarmfuzz\"",
                     {"devID", "channelNo", "alarmType", "receiveTime"},
                     {1, 1, 2, 0},
                     {nullptr, nullptr, nullptr, "2020-01-01 00:00:00"}});
        t.push_back(
            {"\"operaterfuzz\"", {"receiveTime", "description"}, {0, 0}, {"2020-01-01 00:00:00", "Login"}});
        return t;
    }();
    return tables;
}

// One selector byte, modulo 6, chooses what goes into the parameter: null, a 64-bit integer, text,
// a blob, a real, or the table's matching value. Text and blobs are bound with SQLITE_TRANSIENT so
// SQLite keeps its own copy, because the string is destroyed at the end of its case; the matching
// text is a literal that lives as long as the program, so SQLITE_STATIC suffices.
void Bind(sqlite3_stmt* stmt, int index, Bytes& in, int64_t matchInt, const char* matchText)
{
    switch (in.Byte() % 6) {
    case 0:
        sqlite3_bind_null(stmt, index);
        break;
    case 1:
        sqlite3_bind_int64(stmt, index, in.Word());
        break;
    case 2: {
        const std::string s = in.Text();
        sqlite3_bind_text(stmt, index, s.data(), int(s.size()), SQLITE_TRANSIENT);
        break;
    }
    case 3: {
        const std::string s = in.Text();
        sqlite3_bind_blob(stmt, index, s.data(), int(s.size()), SQLITE_TRANSIENT);
        break;
    }
    case 4: {
        // The eight bytes become the bit pattern of the double, so NaN, infinities and denormals
        // all reach the database; memcpy avoids reading the integer through a double pointer.
        double d;
        const int64_t w = in.Word();
        std::memcpy(&d, &w, sizeof d);
        sqlite3_bind_double(stmt, index, d);
        break;
    }
    default:
        if (matchText)
            sqlite3_bind_text(stmt, index, matchText, -1, SQLITE_STATIC);
        else
            sqlite3_bind_int64(stmt, index, matchInt);
        break;
    }
}

// True when a NUL lies within the field's size bytes, so string functions on the field stay inside
// it.
bool Terminated(const char* field, size_t size)
{
    return std::memchr(field, 0, size) != nullptr;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static int argc = 1;
    static char name[] = "fuzz_dbrecords";
    static char* argv[] = {name, nullptr};
    // Created once and never destroyed; argc and argv are static because QCoreApplication needs
    // them to stay valid for its whole lifetime.
    static QCoreApplication* app = new QCoreApplication(argc, argv); // the SQL driver is a plug-in
    (void)app;
    static const QString folder = QString::fromStdString(fuzzScratchDir());
    // The record index and the log store are opened once per process and reused by every input;
    // each input empties their tables itself below.
    static CRecordIndexDb* index = [] {
        auto* db = new CRecordIndexDb;
        Require(db->Open(folder) && db->CreateOpenTable());
        return db;
    }();
    static CLogStore* logs = [] {
        auto* store = new CLogStore;
        Require(store->Open(folder));
        store->SetUser(QStringLiteral("fuzz"));
        Require(store->CreateUserTables());
        return store;
    }();
    // StoryageInfo.db is opened first as the main schema and ProcessInfo.db is attached as "logs";
    // SQLite looks up an unqualified table name in main before attached schemas, so the plain
    // names in Tables() reach whichever file holds them.
    static sqlite3* raw = [] {
        sqlite3* handle = nullptr;
        for (const char* file : {"/StoryageInfo.db", "/ProcessInfo.db"}) {
            const std::string path = fuzzScratchDir() + file;
            if (!handle)
                Require(sqlite3_open(path.c_str(), &handle) == SQLITE_OK);
            else
                Require(sqlite3_exec(handle, ("ATTACH '" + path + "' AS logs").c_str(), nullptr, nullptr,
                                     nullptr) == SQLITE_OK);
        }
        // Waits up to five seconds instead of failing at once when the stores' own connections
        // hold a lock on the files.
        sqlite3_busy_timeout(handle, 5000);
        // The rows of one input need not reach the disk: no flush per commit.
        for (const char* pragma : {"PRAGMA synchronous=OFF", "PRAGMA logs.synchronous=OFF",
                                   "PRAGMA journal_mode=MEMORY", "PRAGMA logs.journal_mode=MEMORY"})
            sqlite3_exec(handle, pragma, nullptr, nullptr, nullptr);
        return handle;
    }();

    // Every table is emptied first, so rows from an earlier input never reach this input's
    // queries; BEGIN and COMMIT make the deletes and inserts a single write.
    sqlite3_exec(raw, "BEGIN", nullptr, nullptr, nullptr);
    for (const Table& t : Tables())
        sqlite3_exec(raw, ("DELETE FROM " + std::string(t.name)).c_str(), nullptr, nullptr, nullptr);
    Bytes in(data, size);
    // At most 64 rows per input, and each row starts with one byte that picks its table.
    for (int rows = 0; in.More() && rows < 64; ++rows) {
        const Table& t = Tables()[in.Byte() % Tables().size()];
        std::string sql = "INSERT INTO " + std::string(t.name) + "(";
        std::string marks;
        for (size_t c = 0; c < t.columns.size(); ++c) {
            sql += (c ? "," : "") + std::string(t.columns[c]);
            marks += c ? ",?" : "?";
        }
        sql += ") VALUES(" + marks + ")";
        sqlite3_stmt* stmt = nullptr;
        // The statement is built only from the names in Tables(), never from input bytes, so
        // preparing it is expected to succeed.
        Require(sqlite3_prepare_v2(raw, sql.c_str(), -1, &stmt, nullptr) == SQLITE_OK);
        for (size_t c = 0; c < t.columns.size(); ++c)
            Bind(stmt, int(c + 1), in, t.matchInts[c], t.matchTexts[c]);
        sqlite3_step(stmt); // a row the constraints refuse is no row
        sqlite3_finalize(stmt);
    }
    Require(sqlite3_exec(raw, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK);

    // The row limit handed to every query and then checked against its result.
    constexpr int kMost = 16;
    // Kind 0 asks for the manual record type, kind 1 for type 1 and kind 2 for type 1 with
    // byPicture set; the same number is passed to SelectByDrive as its table kind.
    for (int kind = 0; kind < 3; ++kind) {
        VG_Record_Query_Info query;
        // Every field not set below starts at zero.
        std::memset(&query, 0, sizeof query);
        query.byPicture = kind == 2;
        query.nDeviceId = 1;
        query.nChannel = 1;
        query.nRecordType = kind == 0 ? CRecordIndexDb::kManualRecordType : 1;
        query.tBegin = 0;
        // Times 0 to UINT32_MAX contain the matching rows' 1000 to 2000.
        query.tEnd = UINT32_MAX;
        query.nMaxEntries = kMost;
        std::vector<VG_Record_File_Info> rows;
        const int n = index->SelectByChannel(query, &rows);
        // A negative count is taken as a failed query; otherwise the count must equal the rows
        // returned and must not exceed the limit.
        Require(n <= kMost && (n < 0 || size_t(n) == rows.size()));
        std::vector<VG_Record_File_Info> byDrive;
        const int m = index->SelectByDrive(QStringLiteral("D"), &byDrive, kMost, RecordTableKind(kind));
        Require(m <= kMost && (m < 0 || size_t(m) == byDrive.size()));
        rows.insert(rows.end(), byDrive.begin(), byDrive.end());
        for (const VG_Record_File_Info& e : rows) {
            // Each entry from either query must have a terminated file name and byLocal set to 1;
            // EntryPath is then called on it and its result left unused.
            Require(Terminated(e.szFileName, sizeof e.szFileName) && e.byLocal == 1);
            CRecordIndexDb::EntryPath(e);
        }
    }
    // SelectOpen gets no limit, so only the termination of its text fields is checked.
    std::vector<CRecordIndexDb::OpenRow> open;
    index->SelectOpen(&open);
    for (const CRecordIndexDb::OpenRow& row : open)
        Require(Terminated(row.entry.szFileName, sizeof row.entry.szFileName) &&
                Terminated(row.entry.szDeviceAddress, sizeof row.entry.szDeviceAddress));

    // Only the fields set below are given; the range 0 to 2^40 takes in any realistic time.
    LOG_QUERY_INFO query;
    query.nAlarmType = LOG_ALARM_ANY;
    query.tBegin = 0;
    query.tEnd = int64_t(1) << 40;
    query.nLimit = kMost;
    // The array holds exactly nLimit entries, so a query that keeps to its limit stays inside it.
    EventEntry alarms[kMost];
    Require(logs->QueryAlarmLogs(query, alarms) <= kMost);
    EventEntry times[kMost];
    OPERATE_LOG_INFO operations[kMost];
    // Each operation record points at its own event entry, so no two results share one.
    for (int i = 0; i < kMost; ++i)
        operations[i].pEvent = &times[i];
    // An empty user name, times 0 to 2^40 and at most 16 rows.
    const int n = logs->QueryOperationLogs(QString(), 0, int64_t(1) << 40, operations, kMost);
    Require(n <= kMost);
    for (int i = 0; i < n; ++i)
        Require(Terminated(operations[i].szDescription, sizeof operations[i].szDescription));
    return 0;
}
