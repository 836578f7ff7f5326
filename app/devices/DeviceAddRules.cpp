/*
 * Checks and stores the add and modify device dialog's input as free functions with no shared
 * state. Save runs Check, then either copies the stored record under the data manager's lock or
 * starts a new one, fills it through FillRecord and hands it to IMainFrame's ModifyDevice or
 * AddDevice. A refusal, from Check or from the main window, comes back as a hint line and a
 * message key. Success yields LogText's entry, which is also posted to the operation log. The
 * predicates on method, type, family and port give one range rule for the dialog and for imports.
 */
#include "DeviceAddRules.h"

#include <QStringList>

#include "CDataManager.h"
#include "CInitLanguage.h"
#include "CRecordIndex.h"
#include "DeviceRecords.h"
#include "FieldText.h"
#include "IMainFrame.h"
#include "SdkInfoFile.h"
#include "TextKey.h"
#include "Utf8LengthValidator.h"

namespace DeviceAddRules {

const char* const kNameEmpty = TEXT_KEY("Device.Place input a Device Name.");
const char* const kAddressEmpty = TEXT_KEY("Device.IP/Domain Name or Cloud ID can not be to empty!");
const char* const kUserNameEmpty = TEXT_KEY("Device.Place input a User Name.");
const char* const kAddressWrong = TEXT_KEY("Device.DomainName or Ip address error");
const char* const kPortEmpty = TEXT_KEY("Device.Device port can not be to empty!");
const char* const kPortWrong = TEXT_KEY("Device.The port must be a number from 1 to 65535!");
const char* const kNameUsed = TEXT_KEY("Device.The device name has been used by other device!");
const char* const kDeviceExists =
    TEXT_KEY("Device.The device name or the devIp or the devmac has already exist!");
const char* const kAddedNotice = TEXT_KEY("Device.These selected devices have been added successfully.");
const char* const kIpDomainLabel = TEXT_KEY("Device.IP/Domain Name:");
const char* const kCloudIdLabel = TEXT_KEY("Device.Cloud ID:");

// Each limit is its field's size minus the byte of the terminating zero: a 63-byte name limit
// means a 64-byte szDevName.
static_assert(kNameBytes == int(sizeof(DEVICE_INFO::szDevName)) - 1, "name limit and field differ");
static_assert(kAddressBytes == int(sizeof(DEVICE_INFO::szDevIP)) - 1, "address limit and field differ");
static_assert(kUserNameBytes == int(sizeof(DEVICE_INFO::szUserName)) - 1, "user limit and field differ");
static_assert(kPasswordBytes == int(sizeof(DEVICE_INFO::szPassWord)) - 1, "password limit and field differ");

namespace {

// Texts of a dotted number ("192.168.1.300", "10.1") must be an IPv4 address of four parts of
// 0..255; any other text (a host name, a domain) is left to the name lookup of the login.
bool DottedAddressOk(const QString& address)
{
    // Any character other than a dot or digit makes the text a name and it passes here. "10.1" has
    // only dots and digits and goes on to the split.
    for (const QChar c : address)
        if (c != QLatin1Char('.') && !c.isDigit())
            return true;
    const QStringList parts = address.split(QLatin1Char('.'));
    // "10.1" splits into 2 parts and is refused. "1..2.3" has 4 parts, but its empty part fails
    // toInt below.
    if (parts.size() != 4)
        return false;
    for (const QString& part : parts) {
        bool number = false;
        const int octet = part.toInt(&number);
        // Only digits reach this point, so no sign can appear. "0001" fails the length check and
        // "300" fails the 255 bound.
        if (!number || part.size() > 3 || octet > 255)
            return false;
    }
    return true;
}

bool HasPort(int method)
{
    return method == CONNECT_IP || method == CONNECT_DOMAIN;
}

// The port text of an IP or domain device as a number of kMinPort..kMaxPort, or 0.
int PortNumber(const QString& text)
{
    bool number = false;
    const int port = text.toInt(&number);
    // The bounds come from IsPortInRange with CONNECT_IP, that is kMinPort..kMaxPort. "0", "65536"
    // and "abc" all give 0, which here means no valid port.
    return number && IsPortInRange(CONNECT_IP, port) ? port : 0;
}

template <size_t N> void PutText(char (&field)[N], const QString& text)
{
    // The field's size N comes from the array type itself, so no caller passes a length by hand.
    const QByteArray utf8 = text.toUtf8();
    CopyUtf8Field(field, N, utf8.constData(), size_t(utf8.size()));
}

} // namespace

std::vector<MethodChoice> AddMethods(int p2pMask, bool disableOrnecloud, bool disableKelvacloud)
{
    // Example: mask 5 with neither cloud disabled gives IP, Domain, P2P_V1 (3) and P2P_V4 (7), in
    // bit order.
    std::vector<MethodChoice> methods = {{TEXT_KEY("Device.IP"), CONNECT_IP},
                                         {TEXT_KEY("Device.Domain"), CONNECT_DOMAIN}};
    if ((p2pMask & 1) && !disableOrnecloud)
        methods.push_back({TEXT_KEY("Device.P2P_V1"), 3});
    if ((p2pMask & 2) && !disableKelvacloud)
        methods.push_back({TEXT_KEY("Device.P2P_V3"), 5});
    if (p2pMask & 4)
        methods.push_back({TEXT_KEY("Device.P2P_V4"), 7});
    if (p2pMask & 8)
        methods.push_back({TEXT_KEY("Device.P2P_V5"), 8});
    if (p2pMask & 16)
        methods.push_back({TEXT_KEY("Device.P2P_V6"), 9});
    return methods;
}

// Method 4 counts as a cloud method although AddMethods never offers it.
bool IsCloudMethod(int method)
{
    switch (method) {
    case 3:
    case 4:
    case 5:
    case 7:
    case 8:
    case 9:
        return true;
    default:
        return false;
    }
}

int CloudMethodFamily(int method)
{
    return method == 9 ? 3 : 0;
}

bool IsConnectMethod(long long method)
{
    // The 0..9 range test comes before the cast, so a value such as 4294967299 cannot wrap to 3
    // and pass.
    return method == CONNECT_IP || method == CONNECT_DOMAIN || method == CONNECT_SERIAL ||
           (method >= 0 && method <= 9 && IsCloudMethod(static_cast<int>(method)));
}

bool IsDeviceType(long long type)
{
    // A login answer also writes the kinds IVR (7) and MVR (8), which the dialog does not offer.
    if (type == kDeviceKindIvr || type == kDeviceKindMvr)
        return true;
    // Types 1 to 5 and 7 and 8 pass; 6 and any other value fail.
    for (const TypeChoice& choice : DeviceTypes())
        if (choice.type == type)
            return true;
    return false;
}

bool IsDeviceFamily(long long family)
{
    return family >= 0 && family < kSdkFamilyKeys;
}

bool IsPortInRange(int method, long long port)
{
    if (HasPort(method))
        return port >= kMinPort && port <= kMaxPort;
    // A cloud device's port of 0 or -1 passes, but 70000 fails. An IP device's port 0 fails the
    // branch above.
    return port == -1 || (port >= 0 && port <= kMaxPort);
}

std::vector<TypeChoice> DeviceTypes()
{
    return {{TEXT_KEY("Device.DVR"), 1},
            {TEXT_KEY("Device.IPC"), 2},
            {TEXT_KEY("Device.Merocam"), 3},
            {TEXT_KEY("Device.NVR"), 4},
            {TEXT_KEY("Device.HVR"), 5}};
}

QString StoredUserName(const QString& typed)
{
    // "  ad   min " becomes "ad min".
    return typed.simplified();
}

Refusal Check(const FormInput& in, bool modify)
{
    // Each text is checked as FillRecord stores it (simplified): a name, address or user name of
    // blanks only would be stored empty, a device nobody can reach or name.
    if (in.name.simplified().isEmpty())
        return {kHintName, kNameEmpty};
    // Modify mode skips the address, which the form shows locked.
    if (!modify && in.address.simplified().isEmpty())
        return {kHintAddress, kAddressEmpty};
    if (StoredUserName(in.userName).isEmpty())
        return {kHintUserName, kUserNameEmpty};
    // Cloud-id addresses stop here. They are only checked for being non-empty, never for format,
    // length or port.
    if (modify || !HasPort(in.method))
        return {};
    const QString address = in.address.simplified();
    // The length is counted in UTF-8 bytes of the simplified text, so 256 ASCII characters are
    // refused.
    if (!FitsUtf8Bytes(address, kAddressBytes) || !DottedAddressOk(address))
        return {kHintAddress, kAddressWrong};
    // The empty test runs on the raw text: a port of blanks passes it and is then refused as
    // kPortWrong.
    if (in.port.isEmpty())
        return {kHintPort, kPortEmpty};
    if (PortNumber(in.port.simplified()) == 0)
        return {kHintPort, kPortWrong};
    return {};
}

void FillRecord(DEVICE_INFO* record, const FormInput& in, bool modify)
{
    PutText(record->szDevName, in.name.simplified());
    PutText(record->szUserName, StoredUserName(in.userName));
    // As typed: blanks are part of a password.
    PutText(record->szPassWord, in.password);
    // Modify mode returns here, so address, port, type, family, method and group stay as copied
    // from the stored record.
    if (modify)
        return;
    PutText(record->szDevIP, in.address.simplified());
    // A cloud-id method has no port of its own: the hidden input's default, 0 when it is none.
    record->dwPort = PortNumber(in.port.simplified());
    record->devcType = in.type;
    record->devcFac = in.family;
    record->Model = in.method;
    record->nOrgID = in.group;
}

QString LogText(bool modify, int method, const QString& address, const QString& serial)
{
    const char* key = nullptr;
    // Cloud methods are tested first. Method 0 and any unlisted method fall to the Ip key.
    if (IsCloudMethod(method))
        key = modify ? TEXT_KEY("Device.Edit device,CloudID:") : TEXT_KEY("Device.Add device,CloudID:");
    else if (method == CONNECT_DOMAIN)
        key = modify ? TEXT_KEY("Device.Edit device,Domain:") : TEXT_KEY("Device.Add device,Domain:");
    else if (method == CONNECT_SERIAL)
        key = modify ? TEXT_KEY("Device.Edit device,Serial:") : TEXT_KEY("Device.Add device,Serial:");
    else
        key = modify ? TEXT_KEY("Device.Edit device,Ip:") : TEXT_KEY("Device.Add device,Ip:");
    // An empty address is replaced by the serial text, e.g. "Add device,Serial:" followed by the
    // MAC field.
    return Translate(key) + (address.isEmpty() ? serial : address);
}

SaveResult Save(const FormInput& in, int deviceId)
{
    SaveResult result;
    // deviceId 0 selects add mode, and any other id modify mode.
    const bool modify = deviceId != 0;
    result.refusal = Check(in, modify);
    if (result.refusal.key)
        return result;
    IMainFrame* frame = LogicPort<IMainFrame>::Get();
    DEVICE_INFO record;
    if (modify) {
        CDataManager* data = CDataManager::GetInstance();
        DeviceRef stored(data->GetDevice(deviceId));
        if (!stored) {
            result.outcome = SaveResult::kGone;
            return result;
        }
        data->Lock();
        // The whole record is copied under the data manager's lock. The edits then work only on
        // this local copy.
        record = *stored;
        data->Unlock();
        FillRecord(&record, in, true);
        // A missing main-window port and any non-zero answer both become the kNameUsed refusal on
        // the name line.
        if (!frame || frame->ModifyDevice(record) != 0) {
            result.refusal = {kHintName, kNameUsed};
            return result;
        }
    } else {
        FillRecord(&record, in, false);
        record.nDevID = 0;
        if (!frame || frame->AddDevice(record) != 0) {
            result.refusal = {kHintName, kDeviceExists};
            return result;
        }
    }
    // Only this path sets kSaved; every return before it keeps the default kRefused, or kGone.
    result.outcome = SaveResult::kSaved;
    // The log text is built from the saved record, so a modify names the stored method and
    // address, not the form's.
    result.logText = LogText(modify, record.Model, QString::fromStdString(FieldString(record.szDevIP)),
                             QString::fromStdString(FieldString(record.szMac)));
    CRecordIndex::PostOperationLog(result.logText);
    return result;
}

} // namespace DeviceAddRules
