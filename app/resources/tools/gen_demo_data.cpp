// Writes the demo data folder: data.xml with the simulated default fleet of devsim on loopback, in
// the root group, and, in a folder that was never run (no Config.ini, no userinfo.xml), the stores
// and settings of a finished first run with the demo user "admin" / kDemoPassword, so the program
// starts at the login dialog. Its storage folders and alarm sounds are paths relative to bin/, so the
// tree works wherever it is copied, whatever was built before it. It never touches an existing data.xml or
// user store, so a rebuild keeps what the user changed. The first device and view groups are named in the
// folder's language, as the program's own first run names them (Language/ beside bin/ must be built first).
//   gen_demo_data <data folder>
#include <QCoreApplication>
#include <QFileInfo>
#include <cstdio>
#include <cstring>

#include <QDir>
#include <QSettings>

#include "CInitLanguage.h"
#include "DeviceRecords.h"
#include "FirstRunStores.h"
#include "FleetConfig.h"
#include "InstallDefaults.h"
#include "ProgramDir.h"
#include "SafeFile.h"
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

// The demo user's password and the answer to each security question (README.md names both).
const QString kDemoPassword = QStringLiteral("Admin123");
const QString kDemoAnswer = QStringLiteral("demo");

// The demo tree's storage folders, relative to the program folder (the first run writes absolute
// ones, which would send a copied tree's recordings into the build folder).
const struct {
    const char* key;
    const char* path;
} kDemoStorage[] = {
    {"Storage/PicturePath", "../Organization/Picture"},
    {"Storage/HandleRecordPath", "../Organization/HandleRecord"},
    {"Storage/RemoteRecordPath", "../Organization/RemoteRecord"},
    {"Storage/BackupRecordPath", "../Organization/BackupRecordPath"},
};

// Selects the language of the folder's Config.ini from the Language folder beside bin/, so that the
// names of the first groups are texts, not keys. Once; a folder without a language keeps the keys.
void SelectDemoLanguage(const QString& folder)
{
    static bool selected = false;
    if (selected)
        return;
    selected = true;
    CInitLanguage* language = CInitLanguage::GetInstance();
    language->Init(QDir(folder + QStringLiteral("/../bin")).absolutePath());
    if (!language->SelectLanguage(folder + QStringLiteral("/Config.ini")))
        std::fprintf(stderr, "gen_demo_data: no language file for %s/Config.ini\n", qPrintable(folder));
}

// What the first-run wizard writes when "admin" gets the demo password and one question of each list
// is answered with the demo answer; then Login/User "admin", so the login dialog starts filled.
bool WriteDemoUsers(const QString& folder)
{
    // The stores' paths come from the program folder beside the data folder.
    OverrideProgramDir(QDir(folder + QStringLiteral("/../bin")).absolutePath());
    // Called only where there is no userinfo.xml: the first run is due.
    if (!WriteInstallDefaults(folder))
        return false;
    SelectDemoLanguage(folder);
    FirstRunInput input;
    input.password = kDemoPassword;
    // Questions whose English text is the text of their key.
    const int choices[kSecurityQuestions] = {0, 2, 0};
    for (int i = 0; i < kSecurityQuestions; ++i) {
        const QString key = QLatin1String(kQuestionKeys[i][choices[i]]);
        input.questions[i] = key.mid(key.indexOf(QLatin1Char('.')) + 1);
        input.answers[i] = kDemoAnswer;
    }
    QString error;
    if (!WriteFirstRunStores(input, &error)) {
        std::fprintf(stderr, "gen_demo_data: %s\n", qPrintable(error));
        return false;
    }
    return SafeWriteIni(folder + QStringLiteral("/Config.ini"), [](QSettings& s) {
        s.setValue(QStringLiteral("Login/User"), QStringLiteral("admin"));
        // The tree can be copied anywhere: its storage folders are its own, relative to bin/.
        for (const auto& storage : kDemoStorage)
            s.setValue(QLatin1String(storage.key), QLatin1String(storage.path));
    });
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
    if (!QFileInfo::exists(folder + QStringLiteral("/Config.ini")) &&
        !QFileInfo::exists(folder + QStringLiteral("/userinfo.xml")) && !WriteDemoUsers(folder))
        return 1;

    SelectDemoLanguage(folder);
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
