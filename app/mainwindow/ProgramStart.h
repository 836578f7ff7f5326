#pragma once
// The program's start-up steps that need the frame or the widgets: the style sheet of the current
// skin, the notice about an unreadable device list or alarm linkage, and the main window placed and
// shown; and the whole start-up (RunProgram) that main runs with them. The end-to-end tests run the
// same steps in-process.
//
// GUI thread only; the steps but RunProgram after CAppContext has read Config.ini.
#include <QList>
#include <QString>

#include "UnwrittenFiles.h"

class CAppContext;
class FatherTabWidget;
struct ConfigRepair;

// The skin's mystylesheet.qss with its picture paths made absolute; empty (the program runs
// unstyled) when the file cannot be read.
QString ProgramStyleSheet(const CAppContext* ctx);

// A store file read at the start-up load (data.xml, alarmlink.xml, MonitorScheme.xml, userlist.xml,
// backup.xml, backupPeriod.xml) that exists but could not be read, or that holds what its store never
// writes where records are read, is kept untouched, and changes are not saved over it: one modal box
// tells the user before the main window opens, a line per file (DamagedStoreFilesText; empty when
// every file was read); the line of alarmlink.xml also says that alarms are listed without their
// linked actions until the file is mended and the program restarted. Nothing when they were read.
QString DamagedStoreFilesText();
void ShowDamagedStoreFiles();

// A Config.ini that start-up found damaged and wrote anew: a modal box says so once, where the
// damaged file was kept and which values were replaced. Nothing when the file was sound.
void ShowRepairedConfigFile(const ConfigRepair& repair);

// The files whose last write failed (UnwrittenFiles), by the reason they share, in the text the exit
// box shows, a few of them named: "Not written: alarmlink.xml, data.xml (No space left on device). ..."
QString UnwrittenFilesText(const QList<UnwrittenFiles::Entry>& entries);

// At exit, after the stores wrote what they held: every file still unwritten is tried once more; those
// that still fail are named with the system's reason in a box whose OK tries again (once the operator
// freed space) and whose Cancel ends without them (logged). True when everything is written. Runs the
// box in an event loop of its own, as the main loop may have ended.
bool TellUnwrittenFiles();

// The main window as the program opens it: titled with the program name, 1024 x 768, centred on the
// primary screen, the start page restored, shown.
void ShowMainWindow(FatherTabWidget& window, const QString& programName);

// The program from its start to its end, once the application object exists: crash report, the data
// folder taken for this client (a second start on it says "Zorvik is already running with this data
// folder.", brings the running one to the front and returns 1; one started by a restart waits for the
// restarting one to end), a stale lock of Config.ini removed, the installation's defaults on a fresh tree,
// language and settings (a damaged Config.ini repaired), record types, the DDNS settings, the style sheet,
// then the first-run wizard or the login dialog, then the main window and the event loop, and at the end the
// files that could not be written (TellUnwrittenFiles). Returns the program's exit code.
int RunProgram();
