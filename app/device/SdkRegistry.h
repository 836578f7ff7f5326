#pragma once
// STAND-IN until device access lands: the SDK registry and the DDNS settings record that exist
// before main runs. The registry only knows its folders here; it reads and loads nothing. The real
// subsystem replaces these files.
#include <QString>
#include <mutex>

class SdkRegistry {
public:
    SdkRegistry();  // runs before main: program folder and its SDK folder
    ~SdkRegistry(); // runs after main has returned

    static SdkRegistry* GetInstance();
    static void DestroyInstance() {} // the object is static
    int LoadAll();                   // loads the listed plug-ins and decoders (none here)

    QString AppPath() const { return m_appPath; }
    QString SdkPath() const { return m_sdkPath; }

private:
    QString m_appPath;
    QString m_sdkPath;
};

// The DDNS server settings, one static record.
struct DdnsServerInfo {
    int nPort = 0;
    char szServer[256] = {};
    char szResolved[256] = {};
    char szLoginName[64] = {};
    char szPassword[64] = {};
    bool bHostName = false;

    // The static record; the access is made under DdnsServerInfoMutex.
    static DdnsServerInfo* GetInstance();
};

extern std::mutex DdnsServerInfoMutex;
extern const char* const DdnsErrorTexts[10];

// The DDNS result text of codes 0..9 (shown as it stands, not a text key), "Tip.DDNS UnKnown Error"
// for any other code.
void GetDdnsErrorText(int code, QString* text);
