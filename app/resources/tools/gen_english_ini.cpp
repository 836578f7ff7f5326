// Build-time generator of Language/English.ini: collects every text key the code passes literally
// to Translate(...) (the program's lookup) or LangText(...) (the video-window library's), or marks
// with TEXT_KEY(...), and writes "key=English text", the English text being
// the key after its first dot ("Group.English text"), spelt right where the key is not. A key the
// language-file reader could not hold (with "=", both brackets or a line break) is reported and left out.
//
// gen_english_ini <output file> <source folder>...
#include <QCoreApplication>
#include <QDirIterator>
#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSet>
#include <QTextStream>
#include <cstdio>

#include "SourceKeys.h"

namespace {

// Keys whose text after the dot is misspelt: the key stays what the code and the other language
// files use, the English text is spelt right.
QString EnglishText(const QString& key)
{
    static const QHash<QString, QString> corrected = {
        {QStringLiteral("NewTab.Seach"), QStringLiteral("Search")},
        {QStringLiteral("NewTab.Configration"), QStringLiteral("Configuration")},
        {QStringLiteral("NewTab.Event Congfig"), QStringLiteral("Event Config")},
        // The first-run wizard and the password reset.
        {QStringLiteral("Login.1.Passward Setting"), QStringLiteral("1. Password Setting")},
        {QStringLiteral("Login.2.Passward Protection"), QStringLiteral("2. Password Protection")},
        {QStringLiteral("Login.Please set admin password at fiest installation!"),
         QStringLiteral("Please set the admin password at first installation!")},
        {QStringLiteral("Login.Password Strengrh"), QStringLiteral("Password Strength")},
        {QStringLiteral("Login.Comfirm Password"), QStringLiteral("Confirm Password")},
        {QStringLiteral("Login.Password is noy same!"), QStringLiteral("The passwords are not the same!")},
        {QStringLiteral("Login.Auto Login afterRegistration"),
         QStringLiteral("Auto Login after Registration")},
        {QStringLiteral("Login.finsh"), QStringLiteral("Finish")},
        {QStringLiteral("Login.please fill in answer!"), QStringLiteral("Please fill in answer!")},
        {QStringLiteral("Login.The answer you entered is incorrect,please re-enter the answer!"),
         QStringLiteral("The answer you entered is incorrect, please re-enter the answer!")},
        {QStringLiteral("Login.What was you dream job when you were young?"),
         QStringLiteral("What was your dream job when you were young?")},
        {QStringLiteral("Login.What is your favorite siger or band?"),
         QStringLiteral("What is your favorite singer or band?")},
        {QStringLiteral("Login.What was the first boss?"), QStringLiteral("Who was your first boss?")},
        {QStringLiteral("Login.When was the name of your first wlwmentary school?"),
         QStringLiteral("What was the name of your first elementary school?")},
        {QStringLiteral("Login.What is the name of your faxor favorite sports team?"),
         QStringLiteral("What is the name of your favorite sports team?")},
        // Names of the first device group and view group, and the group dialogs.
        {QStringLiteral("DeviceGroud"), QStringLiteral("Device Group")},
        {QStringLiteral("ViewGroud"), QStringLiteral("View Group")},
        {QStringLiteral("LiveView.Groud Name:"), QStringLiteral("Group Name:")},
        {QStringLiteral("LiveView.Groud name existed."), QStringLiteral("The group name exists.")},
        {QStringLiteral("LiveView.Place input a Groud Name."), QStringLiteral("Please input a group name.")},
        {QStringLiteral("MyCtrl.Informasion"), QStringLiteral("Information")},
        // The live view's menus, PTZ panel and notices.
        {QStringLiteral("LiveView.Are you sure to delete the groud?"),
         QStringLiteral("Are you sure to delete the group?")},
        {QStringLiteral("LiveView.Auto Fous"), QStringLiteral("Auto Focus")},
        {QStringLiteral("LiveView.Imag Adjust"), QStringLiteral("Image Adjust")},
        {QStringLiteral("LiveView.Patten"), QStringLiteral("Pattern")},
        {QStringLiteral("LiveView.Start Patten"), QStringLiteral("Start Pattern")},
        {QStringLiteral("LiveView.Start Set Patten"), QStringLiteral("Start Set Pattern")},
        {QStringLiteral("LiveView.Stop Patten"), QStringLiteral("Stop Pattern")},
        {QStringLiteral("LiveView.Stop Set Patten"), QStringLiteral("Stop Set Pattern")},
        {QStringLiteral("LiveView.Prewset point"), QStringLiteral("Preset point")},
        {QStringLiteral("LiveView.Refresh ChanName"), QStringLiteral("Refresh Channel Names")},
        {QStringLiteral("LiveView.Save Add Cantinue"), QStringLiteral("Save and Continue")},
        {QStringLiteral("LiveView.The directory is not exist!"),
         QStringLiteral("The directory does not exist!")},
        {QStringLiteral("LiveView.There is no enough disk space!"),
         QStringLiteral("There is not enough disk space!")},
        {QStringLiteral("Config.tip.Set param error!"), QStringLiteral("Setting the parameters failed!")},
        {QStringLiteral("toolFuction.The digi channel has not connected!"),
         QStringLiteral("The digital channel is not connected!")},
        // The backup helper's and the recordings' notices.
        {QStringLiteral("Tip.DDNS UnKnown Error"), QStringLiteral("DDNS Unknown Error")},
        {QStringLiteral("Tip.The backup progress brake down!"),
         QStringLiteral("The backup process broke down!")},
        {QStringLiteral("Tip.The disk is full,so all the handle record is stoped,please remove the files in "
                        "the disk!"),
         QStringLiteral("The disk is full, so every manual recording was stopped; please remove files from "
                        "the disk!")},
        // The users and roles page ("Rule" there is a role).
        {QStringLiteral("User.User And Rule"), QStringLiteral("Users and Roles")},
        {QStringLiteral("User.Add Rule"), QStringLiteral("Add Role")},
        {QStringLiteral("User.Rule Add"), QStringLiteral("Role Add")},
        {QStringLiteral("User.Rule Edit"), QStringLiteral("Role Edit")},
        {QStringLiteral("User.Rule Info"), QStringLiteral("Role Info")},
        {QStringLiteral("User.Rule Name:"), QStringLiteral("Role Name:")},
        {QStringLiteral("User.Delete Curren User or Rule"), QStringLiteral("Delete Current User or Role")},
        {QStringLiteral("User.Password is noy same!"), QStringLiteral("The passwords are not the same!")},
        {QStringLiteral("User.Remake:"), QStringLiteral("Remark:")},
        {QStringLiteral("User.Toue&Task"), QStringLiteral("Tour & Task")},
        // The device pages.
        {QStringLiteral("Device.All CDevices:"), QStringLiteral("All Devices:")},
        {QStringLiteral("Device.Online CDevices:"), QStringLiteral("Online Devices:")},
        {QStringLiteral("Device.AutoSearch"), QStringLiteral("Auto Search")},
        {QStringLiteral("Device.ManualAdd"), QStringLiteral("Manual Add")},
        {QStringLiteral("Device.Decice Name:"), QStringLiteral("Device Name:")},
        {QStringLiteral("Device.Offine(In BlackList)"), QStringLiteral("Offline(In Blacklist)")},
        {QStringLiteral("Device.Offine(In Used)"), QStringLiteral("Offline(In Use)")},
        {QStringLiteral("Device.Offine(Locked)"), QStringLiteral("Offline(Locked)")},
        {QStringLiteral("Device.Offine(System busy)"), QStringLiteral("Offline(System busy)")},
        {QStringLiteral("Device.Offine(The user does not exist)"),
         QStringLiteral("Offline(The user does not exist)")},
        {QStringLiteral("Device.Offine(Time Out)"), QStringLiteral("Offline(Time Out)")},
        {QStringLiteral("Device.Offine(Unknow Error)"), QStringLiteral("Offline(Unknown Error)")},
        {QStringLiteral("Device.Offline(Can not find network host)"),
         QStringLiteral("Offline(Cannot find the network host)")},
        {QStringLiteral("Device.Device port can not be to empty!"),
         QStringLiteral("The port cannot be empty!")},
        {QStringLiteral("Device.Port can not be empty!"), QStringLiteral("The port cannot be empty!")},
        {QStringLiteral("Device.IP name can not be empty!"),
         QStringLiteral("The IP address cannot be empty!")},
        {QStringLiteral("Device.SubMask name can not be empty!"),
         QStringLiteral("The subnet mask cannot be empty!")},
        {QStringLiteral("Device.GateWay name can not be empty!"),
         QStringLiteral("The gateway cannot be empty!")},
        {QStringLiteral("Device.IP/Domain Name or Cloud ID can not be to empty!"),
         QStringLiteral("The IP/Domain Name or Cloud ID cannot be empty!")},
        {QStringLiteral("Device.Place input a Device Name."), QStringLiteral("Please input a device name.")},
        {QStringLiteral("Device.Place input a User Name."), QStringLiteral("Please input a user name.")},
        {QStringLiteral("Device.The device name or the devIp or the devmac has already exist!"),
         QStringLiteral("A device with this name, address or MAC already exists!")},
        {QStringLiteral("Device.Failed to import device config filr!"),
         QStringLiteral("Failed to import the device list file!")},
        {QStringLiteral("Device.Successfully exported device config filr!"),
         QStringLiteral("The device list file was exported.")},
        {QStringLiteral("Device.Successfully to import device config filr!"),
         QStringLiteral("The device list file was imported.")},
        {QStringLiteral("Device.GateWay:"), QStringLiteral("Gateway:")},
        {QStringLiteral("Device.SubMask:"), QStringLiteral("Subnet Mask:")},
        // The arming-time editor and the period dialogs.
        {QStringLiteral("EventCfg.Webnesday"), QStringLiteral("Wednesday")},
        {QStringLiteral("RecordPlan.Webnesday"), QStringLiteral("Wednesday")},
        {QStringLiteral("RecordPlan.Sect_1"), QStringLiteral("Period 1")},
        {QStringLiteral("RecordPlan.Sect_2"), QStringLiteral("Period 2")},
        {QStringLiteral("RecordPlan.Sect_3"), QStringLiteral("Period 3")},
        {QStringLiteral("RecordPlan.Sect_4"), QStringLiteral("Period 4")},
        {QStringLiteral("RecordPlan.Sect_5"), QStringLiteral("Period 5")},
        {QStringLiteral("RecordPlan.Sect_6"), QStringLiteral("Period 6")},
        {QStringLiteral("RecordPlan.CopyAll"), QStringLiteral("Copy to all")},
        {QStringLiteral("RecordPlan.StartTime"), QStringLiteral("Start Time")},
        {QStringLiteral("RecordPlan.StopTime"), QStringLiteral("Stop Time")},
        {QStringLiteral("RecordPlan.The Period amount shall not be more than 6!"),
         QStringLiteral("A day cannot have more than 6 periods!")},
        {QStringLiteral("RecordPlan.The begin time should smaller than the end time"),
         QStringLiteral("The begin time must not be later than the end time.")},
        // The event list page.
        {QStringLiteral("Event.Handel"), QStringLiteral("Handle")},
        {QStringLiteral("Event.Handing Preson"), QStringLiteral("Handled By")},
        {QStringLiteral("Event.Handing Time"), QStringLiteral("Handling Time")},
        {QStringLiteral("Event.Handing Remake"), QStringLiteral("Remark")},
        {QStringLiteral("Event.Handing Status"), QStringLiteral("Handling Status")},
        {QStringLiteral("Event.AlarmSensor"), QStringLiteral("Alarm Input")},
        {QStringLiteral("Event.Shelter"), QStringLiteral("Video Cover")},
        {QStringLiteral("Event.Lost"), QStringLiteral("Video Loss")},
        {QStringLiteral("Event.DiskFul"), QStringLiteral("Disk Full")},
        {QStringLiteral("Event.DiskError"), QStringLiteral("Disk Error")},
        {QStringLiteral("Event.SoundDetect"), QStringLiteral("Sound Detection")},
        {QStringLiteral("Event.Analyze"), QStringLiteral("Intelligent Analysis")},
        // The log viewer.
        {QStringLiteral("Log.AlarmSensor"), QStringLiteral("Alarm Input")},
        {QStringLiteral("Log.Shelter"), QStringLiteral("Video Cover")},
        {QStringLiteral("Log.Lost"), QStringLiteral("Video Loss")},
        {QStringLiteral("Log.DiskFul"), QStringLiteral("Disk Full")},
        {QStringLiteral("Log.DiskError"), QStringLiteral("Disk Error")},
        {QStringLiteral("Log.SoundDetect"), QStringLiteral("Sound Detection")},
        {QStringLiteral("Log.Analyze"), QStringLiteral("Intelligent Analysis")},
        {QStringLiteral("Log.Backup"), QStringLiteral("Export")},
        {QStringLiteral("Log.No date!"), QStringLiteral("No data!")},
        {QStringLiteral("Log.file name is empty!"), QStringLiteral("The file name is empty!")},
        {QStringLiteral("Log.The file has been exported. Is it open now?"),
         QStringLiteral("The file has been exported. Open it now?")},
        // The alarm linkage page.
        {QStringLiteral("EventCfg.Alarm scheme is saved sucessfully."),
         QStringLiteral("The alarm scheme is saved successfully.")},
        {QStringLiteral("EventCfg.Locition Emap:"), QStringLiteral("Locate on E-map:")},
        {QStringLiteral("EventCfg.Opreation"), QStringLiteral("Operation")},
        {QStringLiteral("EventCfg.motion"), QStringLiteral("Motion")},
        // The e-map.
        {QStringLiteral("Emap.Picture Discribe:"), QStringLiteral("Picture Description:")},
        {QStringLiteral("Emap.save emap sucessfully!"), QStringLiteral("The e-map is saved.")},
        {QStringLiteral("(Emap.Please drag the picture to emap for adding hot point)"),
         QStringLiteral("(Drag a picture or a channel onto the map to add a hot spot)")},
        {QStringLiteral("Emap.Edit emap configure!"), QStringLiteral("Edited the e-map")},
        {QStringLiteral("Emap.get map's name failed!"), QStringLiteral("The map has no name!")},
        {QStringLiteral("Emap.Get map's name failed!"), QStringLiteral("The map has no name!")},
        {QStringLiteral("Tip.Map source error!"),
         QStringLiteral("The picture of the linked map is gone. Remove this hot spot?")},
        // The video-window library.
        {QStringLiteral("Paneron.Coustom Split"), QStringLiteral("Custom Split")},
        {QStringLiteral("Paneron.Prive page"), QStringLiteral("Previous page")},
        {QStringLiteral("Paneron.Close btnRemote Control"), QStringLiteral("Close Remote Control")},
        {QStringLiteral("Paneron.download"), QStringLiteral("Download")},
        {QStringLiteral("Paneron.full Screen"), QStringLiteral("Full Screen")},
        // The record query pane and the search results.
        {QStringLiteral("PlayBack.Seach Results"), QStringLiteral("Search Results")},
        {QStringLiteral("PlayBack.Montion Record"), QStringLiteral("Motion Record")},
        {QStringLiteral("PlayBack.Down Seleted"), QStringLiteral("Download Selected")},
        // The system configuration dialog.
        {QStringLiteral("Main.Apple"), QStringLiteral("Apply")},
        {QStringLiteral("Main.Restor the preview"), QStringLiteral("Restore the preview")},
        {QStringLiteral("Main.Accept undeplyed alarm"),
         QStringLiteral("Accept alarms of undeployed channels")},
        {QStringLiteral("Main.Pop EmapDialog"), QStringLiteral("Pop up the E-map")},
        {QStringLiteral("Main.Shleter"), QStringLiteral("Video Cover")},
        {QStringLiteral("Main.Video lost"), QStringLiteral("Video Loss")},
        {QStringLiteral("Main.AlarmSensor"), QStringLiteral("Alarm Sensor")},
        {QStringLiteral("Main.DiskFull"), QStringLiteral("Disk Full")},
        {QStringLiteral("Main.DiskError"), QStringLiteral("Disk Error")},
        {QStringLiteral("Main.Analyze"), QStringLiteral("Intelligent Analysis")},
        {QStringLiteral("Main.1Minutes"), QStringLiteral("1 Minute")},
        {QStringLiteral("Main.5Minutes"), QStringLiteral("5 Minutes")},
        {QStringLiteral("Main.10Minutes"), QStringLiteral("10 Minutes")},
        {QStringLiteral("Main.15Minutes"), QStringLiteral("15 Minutes")},
        {QStringLiteral("Main.30Minutes"), QStringLiteral("30 Minutes")},
        {QStringLiteral("Main.60Minutes"), QStringLiteral("60 Minutes")},
        {QStringLiteral("Main.SaturDay"), QStringLiteral("Saturday")},
        {QStringLiteral("Main.SunDay"), QStringLiteral("Sunday")},
        {QStringLiteral("Main.Active after ReStart"), QStringLiteral("Active after a restart")},
        {QStringLiteral("Main.Full Sereen"), QStringLiteral("Full Screen")},
        {QStringLiteral("Main.Mainum Window"), QStringLiteral("Maximized Window")},
        {QStringLiteral("Main.Time/Alaem record Path:"), QStringLiteral("Timed/Alarm Recording Path:")},
        {QStringLiteral("Main.Buckup/Restore"), QStringLiteral("Backup/Restore")},
        {QStringLiteral("Main.Buckup"), QStringLiteral("Backup")},
        {QStringLiteral("Main.System config is buckup failed."),
         QStringLiteral("The system configuration was not backed up.")},
        {QStringLiteral("Main.System config is buckup successfully."),
         QStringLiteral("The system configuration is backed up.")},
        {QStringLiteral("Main.System config is restore failed."),
         QStringLiteral("The system configuration was not restored.")},
        {QStringLiteral("Main.System config is restore successfully."),
         QStringLiteral("The system configuration is restored.")},
        {QStringLiteral("Main.System config is saved successfully."),
         QStringLiteral("The system configuration is saved.")},
        {QStringLiteral("Main.Start With the OS"), QStringLiteral("Start with the session")},
    };
    const auto it = corrected.constFind(key);
    if (it != corrected.constEnd())
        return *it;
    const qsizetype dot = key.indexOf(QLatin1Char('.'));
    return dot < 0 ? key : key.mid(dot + 1);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 3) {
        std::fprintf(stderr, "usage: gen_english_ini <output> <source folder>...\n");
        return 2;
    }
    // Translate("..."), Translate(QStringLiteral("...")), LangText(...) the same, TEXT_KEY("..."); a
    // key may be written as adjacent literals.
    const QRegularExpression use(
        QStringLiteral(R"re(\b(?:Translate|LangText|TEXT_KEY)\s*\(\s*(?:QStringLiteral\s*\(\s*)?(?="))re"));
    QSet<QString> keys;
    for (int i = 2; i < args.size(); ++i) {
        QDirIterator it(args[i], {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QFile file(it.next());
            if (!file.open(QIODevice::ReadOnly))
                continue;
            const QString text = SourceKeys::StripComments(QString::fromUtf8(file.readAll()));
            for (const auto& match : use.globalMatch(text)) {
                qsizetype pos = match.capturedEnd();
                QString key;
                if (!SourceKeys::ReadLiteralRun(text, &pos, &key))
                    continue;
                if (key.isEmpty())
                    continue;
                const bool unfit = key.contains(QLatin1Char('=')) || key.contains(QLatin1Char('\n')) ||
                                   key.contains(QLatin1Char('\r')) ||
                                   (key.contains(QLatin1Char('[')) && key.contains(QLatin1Char(']')));
                if (unfit) {
                    std::fprintf(stderr,
                                 "gen_english_ini: %s: key \"%s\" cannot be stored in a language file\n",
                                 qPrintable(file.fileName()), qPrintable(key));
                    continue;
                }
                keys.insert(key);
            }
        }
    }
    QStringList sorted(keys.begin(), keys.end());
    sorted.sort();

    QByteArray out = "[Info]\nLanguage=English\nAuthor=Zorvik\n[String]\n";
    for (const QString& key : sorted) {
        out += (key + QLatin1Char('=') + EnglishText(key) + QLatin1Char('\n')).toUtf8();
    }
    // Leave an unchanged file alone, so nothing that depends on it rebuilds.
    QFile current(args[1]);
    if (current.open(QIODevice::ReadOnly) && current.readAll() == out)
        return 0;
    current.close();
    QSaveFile file(args[1]);
    if (!file.open(QIODevice::WriteOnly) || file.write(out) != out.size() || !file.commit()) {
        std::fprintf(stderr, "gen_english_ini: cannot write %s\n", qPrintable(args[1]));
        return 1;
    }
    return 0;
}
