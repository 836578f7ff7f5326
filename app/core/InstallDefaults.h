#pragma once
#include <QString>

// The runnable tree has no installer, so a start on a data folder without Config.ini plays its part:
// when the data folder exists but holds no Config.ini, write the settings an installation starts
// with (the dark skin, English) and, only when firstRunDue, Login/First "true" for the first-run
// wizard. The caller says whether it is due: where users exist (Config.ini lost, or removed to reset
// the settings) the login dialog comes next, not a wizard that sets admin's password anew. An
// existing Config.ini, readable or not, is never touched. Returns true when the file was written.
// Called once by main on the GUI thread, before the language is selected.
bool WriteInstallDefaults(const QString& dataPath, bool firstRunDue);
