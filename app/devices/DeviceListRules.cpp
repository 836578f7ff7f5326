/*
 * Builds the texts that name a device. DeviceDisplayName falls back from the name to the address.
 * DeviceFamilyText asks the data manager's family table and translates the result. DeviceLogText
 * picks a translated key from kLogKeys by action and connection kind, then appends the field that
 * names the device.
 */
#include "DeviceListRules.h"

#include "CDataManager.h"
#include "CInitLanguage.h"
#include "FieldText.h"
#include "TextKey.h"

namespace {

// By action (add, edit, delete), then by kind of connection (IP, domain, serial, cloud id).
constexpr const char* kLogKeys[3][4] = {
    {TEXT_KEY("Device.Add device,Ip:"), TEXT_KEY("Device.Add device,Domain:"),
     TEXT_KEY("Device.Add device,Serial:"), TEXT_KEY("Device.Add device,CloudID:")},
    {TEXT_KEY("Device.Edit device,Ip:"), TEXT_KEY("Device.Edit device,Domain:"),
     TEXT_KEY("Device.Edit device,Serial:"), TEXT_KEY("Device.Edit device,CloudID:")},
    {TEXT_KEY("Device.Del device,Ip:"), TEXT_KEY("Device.Del device,Domain:"),
     TEXT_KEY("Device.Del device,Serial:"), TEXT_KEY("Device.Del device,CloudID:")},
};

QString FieldText(const std::string& bytes)
{
    // The size is passed, so the whole string is converted rather than stopping at a zero byte.
    return QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

} // namespace

QString DeviceFamilyText(int family)
{
    MODEL_INFO model;
    if (CDataManager::GetInstance()->GetModelInfo(family, &model) == 0)
        return Translate(FieldString(model.szInfo).c_str());
    return Translate("Device.Quen");
}

QString DeviceDisplayName(const DEVICE_INFO& device)
{
    const QString name = FieldText(FieldString(device.szDevName));
    return name.isEmpty() ? FieldText(FieldString(device.szDevIP)) : name;
}

QString DeviceLogText(DeviceLogAction action, int connectMode, const QString& address,
                      const QString& macOrSerial)
{
    // Modes at or below CONNECT_IP give 0 and those at or above CONNECT_CLOUD_ID give 3. Modes in
    // between index as they are: a domain mode of 1 picks the Domain key.
    const int kind = connectMode <= CONNECT_IP ? 0 : connectMode >= CONNECT_CLOUD_ID ? 3 : connectMode;
    const bool byAddress = kind <= 1;
    const QString& first = byAddress ? address : macOrSerial;
    const QString& other = byAddress ? macOrSerial : address;
    // The enum value of action is the first index: Add 0, Edit 1, Delete 2.
    return Translate(kLogKeys[static_cast<int>(action)][kind]) + (first.isEmpty() ? other : first);
}

QString DeviceLogText(DeviceLogAction action, const DEVICE_INFO& device)
{
    return DeviceLogText(action, device.Model, FieldText(FieldString(device.szDevIP)),
                         FieldText(FieldString(device.szMac)));
}
