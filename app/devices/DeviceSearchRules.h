#pragma once
// The rules of the LAN search dialog (CDeviceSearchDialog), apart from its widgets: the count of the
// answers a search announced, the rows a family's stored results give, the bulk add of the ticked
// rows and the login record of a network change.
//
// A search posts notification 278; the configuration module first announces how many answers follow
// (family -1) and then sends one answer per searching plug-in family. The dialog is busy until the
// announced number has come, or until its time-out ends the wait when an announced answer never
// comes (a family with a model entry but no loaded plug-in, a module that hangs).
//
// GUI thread (the data manager's search table is read under its own lock); no state of its own but
// SearchProgress's counts.
#include <QSet>
#include <QString>
#include <vector>

#include "MsgPayloads.h"
#include "QuenSDK.h"

class IMainFrame;

namespace DeviceSearchRules {

constexpr int kAllFamilies = 16; // the "Device.ALL" item's value
constexpr int kMaxFamily = 16;   // answers of a family key above it add no rows
constexpr int kMaxBulkAdd = 499; // ticked rows taken by one add, in table order
// The wait for the announced answers: the module searches each family for 7 s and runs up to three
// families one after the other.
constexpr int kSearchTimeoutMs = 30000;

extern const char* const kNothingTicked; // "Device.Please tick at least one device!"
extern const char* const kConfirmAdd;    // "Device.Are you sure to add these devices?"
extern const char* const kAddedNotice;   // "Device.These selected devices have been added successfully."
extern const char* const kSelectDevice;  // "Device.Please select a device!"
extern const char* const kChangeFailed;  // "Device.Change device net info error!"
extern const char* const kChangedNotice; // "Device.The Net information of selected device has been ..."
extern const char* const kAddLogPrefix;  // "Device.Add device,Ip:"
extern const char* const kUnknownModel;  // "Device.Quen"

// The answers of one search.
class SearchProgress {
public:
    // A new search: nothing expected, nothing received.
    void Start();
    // One notice 11. Returns true when it ends the search (the start notice announced none, or the
    // last announced answer came). *showFamily is set to the family whose rows the notice adds, or
    // -1 (the start notice, a failed answer, a family key outside 0..16).
    bool OnNotice(const SearchResultNotice& notice, int* showFamily);
    int expected() const { return m_expected; }
    int received() const { return m_received; }

private:
    int m_expected = 0;
    int m_received = 0;
};

// One row of the result table.
struct ResultRow {
    QString address;
    QString modelKey;    // the family's display name key, kUnknownModel without a model entry
    const char* typeKey; // "Device.DVR", ...
    QString mac;
    int port = 0;
};

// The stored results of the family not yet in the table and not in the device list, in stored
// order. shownAddresses holds the addresses of the table's rows; the addresses of the rows returned
// are added to it, so a device found by two families is listed once.
std::vector<ResultRow> NewResultRows(int family, QSet<QString>* shownAddresses);

// A ticked row of the table.
struct TickedRow {
    int row = 0;
    QString address;
};

// True when at least one of the addresses is still in the search table (a search since may have
// cleared them).
bool AnyStillStored(const std::vector<TickedRow>& ticked);

struct AddedDevices {
    std::vector<int> rows; // the rows whose device was stored, from the last to the first
};
// Stores the ticked devices from the last row to the first through the main frame's add, with the
// user name as Add Device stores it (DeviceAddRules::StoredUserName), the password and group given
// (cut to their 64-byte fields at a character boundary), and posts an operation-log entry for each
// one stored. A row whose result is no longer stored or whose device the store refuses is left
// out; a user name of blanks only stores nothing.
AddedDevices AddTicked(const std::vector<TickedRow>& ticked, const QString& userName, const QString& password,
                       int groupId, IMainFrame* frame);

// The notice after a bulk add (translated): ticked is the count of ticked rows in the table, taken
// the rows the add took (the first kMaxBulkAdd of them), stored those whose device was stored. All
// stored: kAddedNotice. Otherwise how many were added, and why the others stay ticked: the add's
// limit, and the rows the store refused or whose results a search has cleared.
QString AddedNotice(int ticked, int taken, int stored);

// The login record of a network change of the found device at row: the row index travels in the
// second field and comes back with the answer; the address and port are the result's old ones.
LOGININFO OverNetLogin(int row, const SEARCH_DEVICE_INFO& result, const QString& userName,
                       const QString& password);

// Posts the operation-log entry text (already translated) for the current time.
void PostOperationLog(const QString& text);

} // namespace DeviceSearchRules
