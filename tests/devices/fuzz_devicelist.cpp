// DeviceList files come from anywhere (another installation, a mail, a hand edit): whatever a file
// holds, reading it either refuses the whole file and changes nothing, or gives at most the bounded
// number of devices in the root group with terminated fields and every number in its range (the rows
// out of range refused and named, in file order); and what was read is written and read back the
// same, passwords included.
#include <QByteArray>
#include <cstdint>
#include <cstring>
#include <tinyxml2.h>

#include "DeviceAddRules.h"
#include "DeviceListFile.h"
#include "FuzzRequire.h"
#include "XmlStoreFile.h"

namespace {

template <size_t N> bool Terminated(const char (&field)[N])
{
    return strnlen(field, N) < N;
}

std::vector<DEVICE_INFO> WrittenAndRead(const std::vector<DEVICE_INFO>& devices, QStringList* leftOut)
{
    tinyxml2::XMLDocument doc;
    BuildDeviceList(&doc, devices, leftOut);
    tinyxml2::XMLPrinter printer;
    doc.Print(&printer);
    std::vector<DEVICE_INFO> back;
    Require(ParseDeviceList(QByteArray(printer.CStr()), &back) == kStoreOk);
    Require(back.size() == devices.size());
    return back;
}

bool SameFields(const DEVICE_INFO& a, const DEVICE_INFO& b)
{
    return a.Model == b.Model && a.devcFac == b.devcFac && a.devcType == b.devcType && a.dwPort == b.dwPort &&
           std::strcmp(a.szMac, b.szMac) == 0 && std::strcmp(a.szDevName, b.szDevName) == 0 &&
           std::strcmp(a.szDevIP, b.szDevIP) == 0 && std::strcmp(a.szUserName, b.szUserName) == 0 &&
           std::strcmp(a.szPassWord, b.szPassWord) == 0;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray text(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    std::vector<DEVICE_INFO> devices(1);
    std::strcpy(devices[0].szDevIP, "kept");
    std::vector<DeviceListRefusal> refused(1);
    if (ParseDeviceList(text, &devices, &refused) != kStoreOk) {
        Require(devices.size() == 1 && std::strcmp(devices[0].szDevIP, "kept") == 0 && refused.size() == 1);
        return 0;
    }
    Require(devices.size() + refused.size() <= size_t(kMaxDeviceListDevices));
    for (const DEVICE_INFO& d : devices)
        Require(d.nOrgID == 0 && d.nDevID == 0 && d.lLoginHandle == 0 && Terminated(d.szMac) &&
                Terminated(d.szDevName) && Terminated(d.szDevIP) && Terminated(d.szUserName) &&
                Terminated(d.szPassWord) && DeviceAddRules::IsConnectMethod(d.Model) &&
                DeviceAddRules::IsDeviceFamily(d.devcFac) && DeviceAddRules::IsDeviceType(d.devcType) &&
                DeviceAddRules::IsPortInRange(d.Model, d.dwPort));
    int lastRow = 0;
    for (const DeviceListRefusal& r : refused) {
        Require(r.row > lastRow && r.row <= int(devices.size() + refused.size()));
        Require(r.attribute == "Model" || r.attribute == "devcFac" || r.attribute == "devcType" ||
                r.attribute == "dwPort");
        lastRow = r.row;
    }
    QStringList leftOut;
    const std::vector<DEVICE_INFO> second = WrittenAndRead(devices, &leftOut);
    for (size_t i = 0; i < devices.size(); ++i) {
        // The numbers and the password come back exactly; a password too long for the cipher
        // comes back empty and is reported.
        Require(second[i].Model == devices[i].Model && second[i].dwPort == devices[i].dwPort &&
                second[i].devcFac == devices[i].devcFac && second[i].devcType == devices[i].devcType);
        Require(std::strcmp(second[i].szPassWord, devices[i].szPassWord) == 0 ||
                (second[i].szPassWord[0] == '\0' && !leftOut.isEmpty()));
    }
    // Texts settle after one pass (the XML reader turns a carriage return into a line feed).
    const std::vector<DEVICE_INFO> third = WrittenAndRead(second, nullptr);
    for (size_t i = 0; i < second.size(); ++i)
        Require(SameFields(second[i], third[i]));
    return 0;
}
