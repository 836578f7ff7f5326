// Writes the demo data folder's data.xml: the simulated default fleet of devsim on loopback, in the
// root group. It never touches an existing data.xml, so a rebuild keeps what the user changed.
//   gen_demo_data <data folder>
#include <QCoreApplication>
#include <QFileInfo>
#include <cstdio>
#include <cstring>

#include "DeviceRecords.h"
#include "FleetConfig.h"
#include "XMLDeviceInfo.h"

namespace {

// devsim's device types to the device record's (1 DVR, 2 IPC, 4 NVR, 5 HVR).
int RecordDeviceType(int simType)
{
    switch (simType) {
    case 0:
        return 1;
    case 1:
        return 4;
    case 2:
        return 2;
    case 3:
        return 5;
    default:
        return 1;
    }
}

void CopyField(char* field, size_t size, const QString& text)
{
    const QByteArray bytes = text.toUtf8();
    std::strncpy(field, bytes.constData(), size - 1);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: gen_demo_data <data folder>\n");
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    const QString path = folder + QStringLiteral("/data.xml");
    if (QFileInfo::exists(path))
        return 0;

    if (XMLDeviceInfo::CreateDefaultXml(folder) != XMLDeviceInfo::kOk) {
        std::fprintf(stderr, "gen_demo_data: cannot create %s\n", qPrintable(path));
        return 1;
    }
    XMLDeviceInfo store;
    if (store.Load(path) != XMLDeviceInfo::kOk) {
        std::fprintf(stderr, "gen_demo_data: cannot read back %s\n", qPrintable(path));
        return 1;
    }
    for (const DeviceSpec& spec : FleetConfig::defaultFleet().devices) {
        DEVICE_INFO device;
        CopyField(device.szDevName, sizeof device.szDevName, spec.name);
        CopyField(device.szDevIP, sizeof device.szDevIP, QStringLiteral("127.0.0.1"));
        CopyField(device.szUserName, sizeof device.szUserName, spec.user);
        CopyField(device.szPassWord, sizeof device.szPassWord, spec.password);
        CopyField(device.szMac, sizeof device.szMac, spec.serial);
        device.dwPort = spec.port;
        device.devcType = RecordDeviceType(spec.type);
        device.devcFac = 0; // the family of libQuenSDK.so in SDK/SDKInfo.xml
        device.Model = CONNECT_IP;
        device.nTotalChannel = spec.channels();
        device.nVideoChannel = spec.analog;
        device.nDigitChannel = spec.digital;
        device.nAlarmInChannel = spec.alarmIn;
        device.nAlarmOutChannel = spec.alarmOut;
        device.nTalkChannel = spec.talk ? 1 : 0;
        store.AddDevice(&device);
    }
    if (store.Save() != XMLDeviceInfo::kOk) {
        std::fprintf(stderr, "gen_demo_data: cannot write %s\n", qPrintable(path));
        return 1;
    }
    return 0;
}
