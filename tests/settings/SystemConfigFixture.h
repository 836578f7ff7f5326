#pragma once
// A data folder with a Config.ini that holds keys the configuration does not own (login, skin, P2P,
// relay account), the application context read from it, a start-with-the-session entry that records
// what it is asked and can be made to fail, and a set of settings that differs from the defaults in
// every field.
#include <QSettings>

#include "AutostartEntry.h"
#include "CAppContext.h"
#include "ScratchTree.h"
#include "SystemConfigRules.h"

class FakeAutostart : public IAutostartEntry {
public:
    bool IsEnabled() const override { return enabled; }
    bool SetEnabled(bool on, QString* error) override
    {
        calls << on;
        if (fail) {
            if (error)
                *error = QStringLiteral("autostart folder is read-only");
            return false;
        }
        enabled = on;
        return true;
    }
    bool enabled = false;
    bool fail = false;
    QList<bool> calls;
};

// Keys of Config.ini that the save must leave as they are.
inline const QByteArray kForeignKeys = "[Login]\nUser=admin\nPassword=c2VjcmV0\n"
                                       "[style]\nstyle=1\n"
                                       "[P2P]\np2p=3\n"
                                       "[pellox]\nServerIP=10.1.2.3\nLoginName=relay\n";

class SystemConfigFixture {
public:
    explicit SystemConfigFixture(const QByteArray& config = kForeignKeys + "[System]\nLanguage=English\n")
    {
        tree.Write(QStringLiteral("Organization/Config.ini"), config);
        Reload();
    }
    ~SystemConfigFixture() { CAppContext::Destroy(); }

    // A new context reading Config.ini, as a restarted program does, with the administrator logged in
    // (the System Config page's user saves the settings).
    CAppContext* Reload()
    {
        CAppContext::Destroy();
        context = CAppContext::GetInstance();
        context->nUserRight = 0xFFFF;
        return context;
    }
    QString ConfigPath() const { return tree.Path(QStringLiteral("Organization/Config.ini")); }
    QString ConfigValue(const QString& key) const
    {
        const QSettings s(ConfigPath(), QSettings::IniFormat);
        return s.value(key).toString();
    }

    ScratchTree tree;
    CAppContext* context = nullptr;
    FakeAutostart autostart;
};

// Settings where every field differs from a fresh context's; the texts carry what the INI format must
// quote (commas, "=", ";", "#", quotes, blanks, non-ASCII).
inline SystemConfigValues SampleValues()
{
    SystemConfigValues v;
    v.initPage = 2;
    v.autoPower = true;
    v.autoLogin = true;
    v.startRecordPlan = true;
    v.recoverPreview = true;
    v.replayIndex = 4;
    v.popDialog = true;
    v.popEmap = true;
    v.acceptAll = true;
    v.eventDialog = true;
    for (int i = 0; i < SystemConfigRules::kSounds; ++i)
        v.sounds[i] = QStringLiteral("/snd/type %1,a=b;c.wav").arg(i);
    v.autoFill = true;
    v.port = QStringLiteral("8000");
    v.userName = QStringLiteral("Bj\u00f6rn \"op\"");
    v.password = QStringLiteral("p#a;s=s,w");
    v.isCheck = true;
    v.checkDate = 6;
    v.checkTime = QTime(7, 5);
    v.language = QStringLiteral("Deutsch");
    v.fullScreen = true;
    v.picturePath = QStringLiteral("/data/pic, \u6d4b\u8bd5");
    v.handleRecordPath = QStringLiteral("/data/manual");
    v.remoteRecordPath = QStringLiteral("/data/remote");
    v.backupRecordPath = QStringLiteral("/data/timed");
    v.pictureType = 1;
    v.recordType = 1;
    v.minLimitSpace = 42;
    v.handlePackInterval = 33;
    v.timePackInterval = 120;
    v.isCover = true;
    v.alarmLogDays = 7;
    v.systemLogDays = 99;
    v.skin = SystemConfigRules::kLightSkin;
    return v;
}
