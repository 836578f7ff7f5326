/*
 * Writes a device list as a DeviceList XML document and reads one back, checking every row before
 * it is kept. BuildDeviceList turns each DEVICE_INFO into one Device element, enciphering the
 * password with the user name as its suffix, and WriteDeviceList hands that document to
 * SafeWriteXml. ParseDeviceList and ReadDeviceList both get the root through XmlStoreFile and map
 * a failed load to a DeviceListReadFailure kind. On success they pass the root to ReadRoot and
 * ReadDevices, which send each Device element through DeviceElementOutOfRange. An element that
 * fails the check becomes a refusal; the others are read by ReadDeviceElement.
 */
#include "DeviceListFile.h"

#include <QFileInfo>
#include <tinyxml2.h>

#include "DeviceAddRules.h"
#include "DeviceListRules.h"
#include "FieldText.h"
#include "SafeFile.h"
#include "StoreErrors.h"
#include "TextCipher.h"
#include "XmlStoreFile.h"

namespace {

constexpr char kRoot[] = "DeviceList";
constexpr char kDevice[] = "Device";
constexpr int kMissingNumber = -1;
// DeviceElementOutOfRange maps this value back to -1 before the range check, so an exported "no
// port" is judged like a missing port.
constexpr long long kPortNoneUnsigned = 4294967295LL; // a port of -1 as the export writes it

// Only an absent attribute gives -1. Present text, even non-numeric, goes through LeadingInt, so
// "x" reads as 0 and not as missing.
int NumberAttribute(const tinyxml2::XMLElement* element, const char* name)
{
    const char* text = element->Attribute(name);
    return text ? LeadingInt(text) : kMissingNumber;
}

// N comes from the array type, so the copy is always bounded by the real size of the field.
template <size_t N>
void TextAttribute(const tinyxml2::XMLElement* element, const char* name, char (&field)[N])
{
    CopyUtf8Field(field, element->Attribute(name));
}

// Reads the root's devices in range into out and the others into refused (when given); false when
// there are too many rows.
bool ReadDevices(const tinyxml2::XMLElement* root, std::vector<DEVICE_INFO>* out,
                 std::vector<DeviceListRefusal>* refused)
{
    // Both results are gathered in locals and swapped out only at the end, so a file over the row
    // limit leaves *out and *refused as they were.
    std::vector<DEVICE_INFO> devices;
    std::vector<DeviceListRefusal> refusals;
    int rows = 0;
    for (const tinyxml2::XMLElement* e = root->FirstChildElement(kDevice); e;
         e = e->NextSiblingElement(kDevice)) {
        // The limit is checked before the row is counted, so exactly kMaxDeviceListDevices
        // elements pass and one more fails the whole read. Refused rows count toward the limit
        // too.
        if (rows >= kMaxDeviceListDevices)
            return false;
        ++rows;
        DeviceListRefusal refusal;
        if (DeviceElementOutOfRange(e, &refusal)) {
            // The row counts every Device element, refused or not, so the third element is row 3
            // whatever happened to the first two.
            refusal.row = rows;
            refusals.push_back(std::move(refusal));
            continue;
        }
        devices.push_back(ReadDeviceElement(e));
    }
    out->swap(devices);
    if (refused)
        refused->swap(refusals);
    return true;
}

} // namespace

void BuildDeviceList(tinyxml2::XMLDocument* doc, const std::vector<DEVICE_INFO>& devices,
                     QStringList* passwordsLeftOut)
{
    // Clear drops anything the document held, so a reused document ends with one declaration and
    // one root.
    doc->Clear();
    AddXmlDeclaration(doc, "utf-8");
    tinyxml2::XMLElement* root = doc->NewElement(kRoot);
    doc->InsertEndChild(root);
    for (const DEVICE_INFO& device : devices) {
        tinyxml2::XMLElement* e = doc->NewElement(kDevice);
        e->SetAttribute("Model", device.Model);
        e->SetAttribute("devcFac", device.devcFac);
        e->SetAttribute("devcType", device.devcType);
        e->SetAttribute("szMac", FieldString(device.szMac).c_str());
        e->SetAttribute("szDevName", FieldString(device.szDevName).c_str());
        e->SetAttribute("szDevIP", FieldString(device.szDevIP).c_str());
        // The port is written unsigned, so a dwPort of -1 appears as 4294967295.
        e->SetAttribute("dwPort", static_cast<unsigned>(device.dwPort));
        const std::string user = FieldString(device.szUserName);
        e->SetAttribute("szUserName", user.c_str());
        QByteArray password;
        const std::string plain = FieldString(device.szPassWord);
        // The user name as written to the file is the suffix; ReadDeviceElement deciphers with
        // that same attribute text.
        if (!EncryptToHex(QByteArray::fromStdString(plain), QByteArray::fromStdString(user), &password)) {
            // On failure the device is still exported with an empty szPassWord attribute; only its
            // name goes to passwordsLeftOut.
            password.clear();
            if (passwordsLeftOut)
                *passwordsLeftOut << DeviceDisplayName(device);
        }
        e->SetAttribute("szPassWord", password.constData());
        root->InsertEndChild(e);
    }
}

bool WriteDeviceList(const QString& path, const std::vector<DEVICE_INFO>& devices,
                     QStringList* passwordsLeftOut, QString* error)
{
    tinyxml2::XMLDocument doc;
    BuildDeviceList(&doc, devices, passwordsLeftOut);
    return SafeWriteXml(path, doc, error, WriteFailure::Export);
}

DEVICE_INFO ReadDeviceElement(const tinyxml2::XMLElement* element)
{
    DEVICE_INFO device;
    device.Model = NumberAttribute(element, "Model");
    device.devcFac = NumberAttribute(element, "devcFac");
    device.devcType = NumberAttribute(element, "devcType");
    TextAttribute(element, "szMac", device.szMac);
    TextAttribute(element, "szDevName", device.szDevName);
    TextAttribute(element, "szDevIP", device.szDevIP);
    device.dwPort = NumberAttribute(element, "dwPort");
    TextAttribute(element, "szUserName", device.szUserName);
    // The suffix is the file's user name as written, even where the record keeps less of it.
    const char* user = element->Attribute("szUserName");
    const char* hex = element->Attribute("szPassWord");
    QByteArray password;
    // A missing szPassWord or a failed decipher leaves the password field as constructed. The
    // deciphered bytes are copied by length, bounded by the field size.
    if (hex && DecryptFromHex(QByteArray(hex), QByteArray(user ? user : ""), &password))
        CopyUtf8Field(device.szPassWord, sizeof device.szPassWord, password.constData(),
                      static_cast<size_t>(password.size()));
    // Groups are not in the file, so every device read back goes to root group 0.
    device.nOrgID = 0;
    return device;
}

bool DeviceElementOutOfRange(const tinyxml2::XMLElement* element, DeviceListRefusal* refusal)
{
    // A missing number reads as -1 and is judged as such.
    const auto number = [element](const char* name) {
        const char* text = element->Attribute(name);
        // LeadingInt64 keeps the whole written number, so "99999999999" fails the range check
        // instead of wrapping into an int.
        return text ? static_cast<long long>(LeadingInt64(text)) : static_cast<long long>(kMissingNumber);
    };
    const long long method = number("Model");
    // The export writes a port of -1 unsigned.
    long long port = number("dwPort");
    if (port == kPortNoneUnsigned)
        port = kMissingNumber;
    // The checks run in attribute order and stop at the first failure. A row bad in both Model and
    // dwPort is reported for Model only.
    const char* field = nullptr;
    if (!DeviceAddRules::IsConnectMethod(method))
        field = "Model";
    else if (!DeviceAddRules::IsDeviceFamily(number("devcFac")))
        field = "devcFac";
    else if (!DeviceAddRules::IsDeviceType(number("devcType")))
        field = "devcType";
    else if (!DeviceAddRules::IsPortInRange(static_cast<int>(method), port))
        field = "dwPort";
    if (!field)
        return false;
    // With no refusal to fill, the element is not read; otherwise it is read only for its display
    // name.
    if (refusal) {
        const DEVICE_INFO device = ReadDeviceElement(element);
        refusal->device = DeviceDisplayName(device);
        refusal->attribute = QString::fromLatin1(field);
        // This is the raw attribute text, not the number that was judged.
        refusal->value = QString::fromUtf8(element->Attribute(field));
    }
    return true;
}

namespace {

// The failure of a parse that did not give the root (result of XmlStoreFile's Parse or Load).
DeviceListReadFailure::Kind ParseFailure(int result, const tinyxml2::XMLDocument& doc)
{
    // kStoreNoRoot means the text parsed but had no DeviceList root; it is checked before the
    // reader's own error id.
    if (result == kStoreNoRoot)
        return DeviceListReadFailure::kNotAList;
    // Only the depth error has its own kind; every other parser error reads as damaged.
    if (doc.ErrorID() == tinyxml2::XML_ELEMENT_DEPTH_EXCEEDED)
        return DeviceListReadFailure::kTooDeep;
    return DeviceListReadFailure::kDamaged;
}

// Shared by both entry points. Exceeding the row limit becomes kDeviceListTooLarge with kind
// kTooManyDevices; otherwise the rows are already in *out.
int ReadRoot(const tinyxml2::XMLElement* root, std::vector<DEVICE_INFO>* out,
             std::vector<DeviceListRefusal>* refused, DeviceListReadFailure* failure)
{
    if (ReadDevices(root, out, refused))
        return kStoreOk;
    if (failure)
        failure->kind = DeviceListReadFailure::kTooManyDevices;
    return kDeviceListTooLarge;
}

} // namespace

int ParseDeviceList(QByteArray text, std::vector<DEVICE_INFO>* out, std::vector<DeviceListRefusal>* refused,
                    DeviceListReadFailure* failure)
{
    tinyxml2::XMLDocument doc;
    tinyxml2::XMLElement* root = nullptr;
    // The size is measured before text is moved into Parse. It only chooses the failure kind;
    // Parse's own result is still returned.
    const bool tooManyBytes = text.size() > kMaxStoreFileBytes;
    const int result = XmlStoreFile::Parse(std::move(text), kRoot, &doc, &root);
    if (result != kStoreOk) {
        if (failure)
            failure->kind = tooManyBytes ? DeviceListReadFailure::kTooManyBytes : ParseFailure(result, doc);
        return result;
    }
    return ReadRoot(root, out, refused, failure);
}

int ReadDeviceList(const QString& path, std::vector<DEVICE_INFO>* out,
                   std::vector<DeviceListRefusal>* refused, DeviceListReadFailure* failure)
{
    tinyxml2::XMLDocument doc;
    tinyxml2::XMLElement* root = nullptr;
    XmlStoreFile file;
    const int result = file.Load(path, kRoot, &doc, &root);
    if (result != kStoreOk) {
        if (failure) {
            const QFileInfo info(path);
            // The order matters: too large first, then missing or unreadable, and only then a
            // parse failure. A directory path therefore reports as unreadable with the system's
            // reason.
            if (file.FoundTooLarge()) {
                failure->kind = DeviceListReadFailure::kTooManyBytes;
            } else if (file.FoundNoFile() || !info.isFile() || !info.isReadable()) {
                failure->kind = DeviceListReadFailure::kUnreadable;
                failure->detail = LastStoreError();
            } else {
                failure->kind = ParseFailure(result, doc);
            }
        }
        return result;
    }
    return ReadRoot(root, out, refused, failure);
}
