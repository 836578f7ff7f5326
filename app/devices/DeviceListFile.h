#pragma once
// The DeviceList file: a backup of the device list that another installation reads back.
//
//   <?xml version="1.0" encoding="utf-8"?>
//   <DeviceList>
//     <Device Model="0" devcFac="1" devcType="1" szMac="" szDevName="Gate" szDevIP="10.0.0.5"
//             dwPort="5000" szUserName="admin" szPassWord="0F3A..."/>
//   </DeviceList>
//
// One "Device" element per device, without children, its attributes in this order: connection
// method, family key, device type, MAC or serial, name, address, port (unsigned: a port of -1 is
// 4294967295), user name, and the password enciphered with the text cipher (TextCipher.h) with the
// user name as its suffix, as upper-case hexadecimal. Group membership, ids, channels and login state
// are not carried: devices read back belong to the root group 0.
//
// Reading looks attributes up by name: a missing number reads as -1, a missing text as "", and numbers
// are read leniently (LeadingInt: "12abc" is 12, "x" is 0). Texts longer than their field are cut at a
// UTF-8 character boundary. A password that is missing or cannot be deciphered with the file's user
// name reads as empty. Children of "DeviceList" with other names are skipped.
//
// A row whose connection method, family, type or port lies outside the range the add dialog allows
// (DeviceAddRules: IsConnectMethod, IsDeviceFamily, IsDeviceType, IsPortInRange) is refused, named by
// its place, its device and the first such attribute with the value as written; the other rows are
// read. The range is judged on the whole written number, so "99999999999" is refused rather than
// kept as its low 32 bits.
//
// Stateless; any thread (each call works on its own document).
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <vector>

#include "DeviceRecords.h"

namespace tinyxml2 {
class XMLDocument;
class XMLElement;
} // namespace tinyxml2

// More devices than any installation holds: a file with more is refused whole rather than read in
// part (each device added rewrites data.xml, so a hostile file of millions would stall the program).
constexpr int kMaxDeviceListDevices = 10000;

// Results of reading a file besides the store codes of XmlStoreFile.h (kStoreOk, kStoreNoPath,
// kStoreFileError for a file that is missing, unreadable, too large or not XML as a whole,
// kStoreNoRoot for a document without a top-level "DeviceList").
constexpr int kDeviceListTooLarge = -301; // more than kMaxDeviceListDevices devices

// The document of the devices, in their order. The name (or address) of every device whose password
// and user name are together too long for the cipher is added to passwordsLeftOut, and its password
// is written empty.
void BuildDeviceList(tinyxml2::XMLDocument* doc, const std::vector<DEVICE_INFO>& devices,
                     QStringList* passwordsLeftOut);
// Builds the document and writes it through the safe-write helper (a temporary file renamed into
// place). False, with the reason in *error, when it cannot be written.
bool WriteDeviceList(const QString& path, const std::vector<DEVICE_INFO>& devices,
                     QStringList* passwordsLeftOut, QString* error);

// One device from a "Device" element (group 0, every other field zero).
DEVICE_INFO ReadDeviceElement(const tinyxml2::XMLElement* element);

// A row refused for a number outside its range.
struct DeviceListRefusal {
    int row = 0;       // its place among the "Device" elements, 1 for the first
    QString device;    // its name, else its address (empty when it has neither)
    QString attribute; // "Model", "devcFac", "devcType" or "dwPort"
    QString value;     // the attribute's text as written ("" when it is missing)
};
// The first attribute of the element whose number lies outside its range (filled into *refusal
// without its row), or false when every number is in range.
bool DeviceElementOutOfRange(const tinyxml2::XMLElement* element, DeviceListRefusal* refusal);

// Why a file was refused whole, for the page that tells the operator.
struct DeviceListReadFailure {
    enum Kind {
        kNone,
        kUnreadable,     // no file, or the system would not read it (detail: the system's reason)
        kTooManyBytes,   // larger than a store file may be (kMaxStoreFileBytes)
        kDamaged,        // not one whole XML document
        kTooDeep,        // elements nested deeper than the XML reader follows
        kNotAList,       // no top-level "DeviceList"
        kTooManyDevices, // more than kMaxDeviceListDevices devices
    };
    Kind kind = kNone;
    QString detail;
};

// Every device of a DeviceList text, or of the file at path, whose numbers are in range; the rows
// refused for a number out of range go into *refused (when given), in file order. *out and *refused
// are changed only on success (0). A list without devices is a success with no devices. A failure
// says why in *failure (when given).
int ParseDeviceList(QByteArray text, std::vector<DEVICE_INFO>* out,
                    std::vector<DeviceListRefusal>* refused = nullptr,
                    DeviceListReadFailure* failure = nullptr);
int ReadDeviceList(const QString& path, std::vector<DEVICE_INFO>* out,
                   std::vector<DeviceListRefusal>* refused = nullptr,
                   DeviceListReadFailure* failure = nullptr);
