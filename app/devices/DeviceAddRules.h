#pragma once
// The rules of the add and modify device dialog (CDeviceAddDialog), apart from its widgets: which add
// methods are offered, what a method does to the form, the checks of a save in their order with
// their messages, what a save stores through the main window's device edits (IMainFrame) and the
// operation-log entry it posts.
//
// - Texts go into fixed UTF-8 fields of DEVICE_INFO that keep a terminating zero: name, user name
//   and password hold at most 63 bytes, the address (IP, domain or cloud id) 255. The dialog's
//   inputs stop at these limits; a longer text that still reaches the rules is cut at the last
//   whole character that fits (the address is refused instead: a cut address names another host).
// - Name, address, port and user name are taken simplified (outer blanks removed, inner runs made
//   one blank); the password is stored exactly as typed.
// - IP and domain devices need a port of 1..65535 and an address that, when it is written as a
//   dotted number, has four parts of 0..255.
// - A modified device keeps its stored connection method, family, type, group, address and port
//   (the dialog shows them locked); only name, user name and password change.
//
// GUI thread (the data manager's records and the main window's port); no state of its own.
#include <QString>
#include <vector>

struct DEVICE_INFO;

namespace DeviceAddRules {

constexpr int kNameBytes = 63;
constexpr int kAddressBytes = 255;
constexpr int kUserNameBytes = 63;
constexpr int kPasswordBytes = 63;

// The hint line a refusal is shown in.
enum Hint { kNoHint = 0, kHintName = 1, kHintAddress = 2, kHintPort = 3, kHintUserName = 4 };

// Messages (language keys).
extern const char* const kNameEmpty;
extern const char* const kAddressEmpty;
extern const char* const kUserNameEmpty;
extern const char* const kAddressWrong;
extern const char* const kPortEmpty;
extern const char* const kPortWrong;
extern const char* const kNameUsed;      // a modify the main window refused
extern const char* const kDeviceExists;  // an add the main window refused
extern const char* const kAddedNotice;   // the success notice of an add
extern const char* const kIpDomainLabel; // the address label of IP and domain
extern const char* const kCloudIdLabel;  // the address label of cloud-id methods

// One entry of the add-method list: its text key and its connection method (DEVICE_INFO::Model).
struct MethodChoice {
    const char* key;
    int method;
};
// IP and Domain always; then the cloud-id methods whose bit is set in the P2P mask (1 P2P_V1, unless
// Basic/Disableornecloud; 2 P2P_V3, unless Basic/Disablekelvacloud; 4 P2P_V4; 8 P2P_V5; 16 P2P_V6).
std::vector<MethodChoice> AddMethods(int p2pMask, bool disableOrnecloud, bool disableKelvacloud);

// Methods 3, 4, 5, 7, 8 and 9 connect by a cloud id: no port, the address label "Device.Cloud ID:".
bool IsCloudMethod(int method);
// The family a cloud-id method selects in the model list: 3 for P2P_V6 (9), 0 for the others.
int CloudMethodFamily(int method);

// The device types offered (text key, DEVICE_INFO::devcType), in list order.
struct TypeChoice {
    const char* key;
    int type;
};
std::vector<TypeChoice> DeviceTypes();

// The ranges of a device's numbers: one rule for what the dialog stores and what an import reads.
constexpr int kMinPort = 1;
constexpr int kMaxPort = 65535;
// The connection methods: 0 IP, 1 domain, 2 serial, and the cloud-id methods (IsCloudMethod).
bool IsConnectMethod(long long method);
// The device kinds a login answer writes besides those of DeviceTypes().
constexpr int kDeviceKindIvr = 7;
constexpr int kDeviceKindMvr = 8;
// The device types of DeviceTypes(), and kDeviceKindIvr and kDeviceKindMvr.
bool IsDeviceType(long long type);
// The family keys the SDK registry has places for (0..kSdkFamilyKeys - 1).
bool IsDeviceFamily(long long family);
// IP and domain devices connect to a port of kMinPort..kMaxPort. The other methods have no port of
// their own: 0..kMaxPort, or -1 (no port, exported as 4294967295).
bool IsPortInRange(int method, long long port);

// What the form holds when the operator saves.
struct FormInput {
    QString name;
    QString address; // IP address, domain name or cloud id
    QString port;
    QString userName;
    QString password;
    int method = 0;
    int type = 1;
    int family = 0;
    int group = 0;
};

struct Refusal {
    int hint = kNoHint;
    const char* key = nullptr; // null: the input passes
};

// The user name a device is stored with: the typed text simplified. Empty for a text of blanks only,
// which Add Device and the LAN search's login information dialog both refuse.
QString StoredUserName(const QString& typed);

// The first check the input fails, in the dialog's order, each text as it is stored (simplified):
// name empty (or only blanks); address empty (or only blanks); user name empty (or only blanks); for
// IP and domain the address malformed or too long, the port empty, the port not a number of 1..65535.
// Modify mode checks only name and user name: address and port are the stored ones, locked in the
// form.
Refusal Check(const FormInput& in, bool modify);

// The input's texts and choices into a record (add mode), or its name, user name and password into
// the stored record given (modify mode). Call after Check passed.
void FillRecord(DEVICE_INFO* record, const FormInput& in, bool modify);

// The operation-log text: the translated key of the action and the device's method followed by the
// address (the cloud id for cloud-id methods); a device whose address is empty is named by its MAC or
// serial text.
QString LogText(bool modify, int method, const QString& address, const QString& serial);

// The outcome of a save.
struct SaveResult {
    enum Outcome { kSaved, kRefused, kGone };
    Outcome outcome = kRefused;
    Refusal refusal; // kRefused: where and what to show
    QString logText; // kSaved: the text posted to the operation log
};

// Checks the input and stores it: a new device through IMainFrame::AddDevice (deviceId 0), or the
// changes of device deviceId through IMainFrame::ModifyDevice (kGone, nothing stored, when it no
// longer exists). A stored change posts its operation-log entry (message 5, log type 10).
SaveResult Save(const FormInput& in, int deviceId);

} // namespace DeviceAddRules
