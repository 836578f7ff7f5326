#include "DeviceListFile.h"

#include <tinyxml2.h>

#include "DeviceListRules.h"
#include "FieldText.h"
#include "SafeFile.h"
#include "TextCipher.h"
#include "XmlStoreFile.h"

namespace {

constexpr char kRoot[] = "DeviceList";
constexpr char kDevice[] = "Device";
constexpr int kMissingNumber = -1;

int NumberAttribute(const tinyxml2::XMLElement* element, const char* name)
{
    const char* text = element->Attribute(name);
    return text ? LeadingInt(text) : kMissingNumber;
}

template <size_t N>
void TextAttribute(const tinyxml2::XMLElement* element, const char* name, char (&field)[N])
{
    CopyUtf8Field(field, element->Attribute(name));
}

// Reads the root's devices into out; false when there are too many.
bool ReadDevices(const tinyxml2::XMLElement* root, std::vector<DEVICE_INFO>* out)
{
    std::vector<DEVICE_INFO> devices;
    for (const tinyxml2::XMLElement* e = root->FirstChildElement(kDevice); e;
         e = e->NextSiblingElement(kDevice)) {
        if (static_cast<int>(devices.size()) >= kMaxDeviceListDevices)
            return false;
        devices.push_back(ReadDeviceElement(e));
    }
    out->swap(devices);
    return true;
}

} // namespace

void BuildDeviceList(tinyxml2::XMLDocument* doc, const std::vector<DEVICE_INFO>& devices,
                     QStringList* passwordsLeftOut)
{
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
        e->SetAttribute("dwPort", static_cast<unsigned>(device.dwPort));
        const std::string user = FieldString(device.szUserName);
        e->SetAttribute("szUserName", user.c_str());
        QByteArray password;
        const std::string plain = FieldString(device.szPassWord);
        if (!EncryptToHex(QByteArray::fromStdString(plain), QByteArray::fromStdString(user), &password)) {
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
    return SafeWriteXml(path, doc, error);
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
    if (hex && DecryptFromHex(QByteArray(hex), QByteArray(user ? user : ""), &password))
        CopyUtf8Field(device.szPassWord, sizeof device.szPassWord, password.constData(),
                      static_cast<size_t>(password.size()));
    device.nOrgID = 0;
    return device;
}

int ParseDeviceList(QByteArray text, std::vector<DEVICE_INFO>* out)
{
    tinyxml2::XMLDocument doc;
    tinyxml2::XMLElement* root = nullptr;
    const int result = XmlStoreFile::Parse(std::move(text), kRoot, &doc, &root);
    if (result != kStoreOk)
        return result;
    return ReadDevices(root, out) ? kStoreOk : kDeviceListTooLarge;
}

int ReadDeviceList(const QString& path, std::vector<DEVICE_INFO>* out)
{
    tinyxml2::XMLDocument doc;
    tinyxml2::XMLElement* root = nullptr;
    XmlStoreFile file;
    const int result = file.Load(path, kRoot, &doc, &root);
    if (result != kStoreOk)
        return result;
    return ReadDevices(root, out) ? kStoreOk : kDeviceListTooLarge;
}
