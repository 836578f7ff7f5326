#pragma once
#include <QString>

// The runnable tree has no installer, so the first start of a fresh data folder plays its part:
// when the data folder exists but holds no Config.ini, write the settings an installation starts
// with (the first-run wizard is due, the dark skin, English). An existing Config.ini, readable or
// not, is never touched. Returns true when the file was written. Called once by main on the GUI
// thread, before the language is selected.
bool WriteInstallDefaults(const QString& dataPath);
