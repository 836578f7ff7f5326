#pragma once
// The log viewer's rules without widgets: the choices of its filters, the columns of its two result
// tables and their widths, and a search of the log store turned into the rows the page shows, newest
// on top. The statements themselves are the log store's (CLogStore: values bound, table names
// quoted). Texts are translated (CInitLanguage). GUI thread (the store is used on the calling thread's
// own connection).
#include <QString>
#include <QStringList>
#include <cstdint>
#include <vector>

class CLogStore;

// The log type combo's index.
enum LogKind { kLogOperation = 0, kLogAlarm = 1 };

// The most rows one search lists.
constexpr int kLogSearchLimit = 200;

// An entry of a filter combo: its item data and its text key.
struct LogChoice {
    int value;
    const char* key;
};
// The log type combo, in index order (LogKind).
extern const LogChoice kLogKindChoices[2];
// The alarm type combo, in order: any type (11), then the codes 0..8.
extern const LogChoice kLogAlarmChoices[10];

// The header keys of a log kind's columns, left to right (the first is the row number).
std::vector<const char*> LogHeaderKeys(int kind);
// The column widths of a log kind for the width of the page's central widget: w = width - 18, the alarm
// log's five columns 0.2 w each, the operation log's 0.2 w, 0.4 w, 0.4 w, each truncated.
std::vector<int> LogColumnWidths(int kind, int centralWidth);

// Local time "yyyy-MM-dd hh:mm:ss".
QString LogTimeText(int64_t time);
// The translated name of an alarm type code 0..8; empty for any other code.
QString LogAlarmTypeText(int alarmType);
// "Channel", a blank and channel + 1 (channels are 0-based in the log).
QString LogChannelText(int channel);

// What the filters ask for.
struct LogSearch {
    int kind = kLogOperation;
    int64_t begin = 0; // seconds since 1970, included
    int64_t end = 0;   // excluded
    int devId = 0;     // alarm log: 0 any device
    int alarmType = 0; // alarm log: the type code, 11 any
    bool alarmTypeChosen = true;
};

// The outcome of a search: the cells of each row without the row number, top row first (newest), or
// the message the page shows instead (a text key, null for none).
struct LogSearchResult {
    enum Status {
        kRefused, // the filters ask for nothing that can be searched; the store was not asked
        kFailed,  // the store's query failed
        kEmpty,   // the store found no row
        kRows,    // rows found (rows may still be empty: every row's device was deleted)
    };
    Status status = kEmpty;
    const char* messageKey = nullptr;
    std::vector<QStringList> rows;
};

// The message key that refuses the search before the store is asked, or null: an alarm search without
// an alarm type, then a start not before the end.
const char* LogSearchRefusal(const LogSearch& search);

// Runs the search on the store for the logged-in user, at most kLogSearchLimit rows. Alarm rows whose
// device the data manager no longer holds are left out.
LogSearchResult RunLogSearch(CLogStore& store, const LogSearch& search);
