#pragma once
#include <QList>
#include <QPair>
#include <QString>

// The starting values of Config.ini: what an installation and a first run write. The start-up of a
// data folder without Config.ini, the first-run wizard's finish and the rebuild of a damaged or lost
// Config.ini (ConfigRepair.h) all take them from here.
//
// Plain functions; the GUI thread calls them at start-up and at the end of a first run.

// The runnable tree has no installer, so a start on a data folder without Config.ini where the
// first-run wizard is due (no user exists) plays its part: when the data folder exists but holds no
// Config.ini, write the settings an installation starts with (InstallSettings) and Login/First "true"
// for the first-run wizard, which writes the rest. Where users exist (Config.ini lost, or removed to
// reset the settings) main does not call this: the file is rebuilt as a damaged one is
// (RepairConfigFile with MissingConfig::Rebuild) and the login dialog comes next, not a wizard that
// sets admin's password anew. A Config.ini that holds no setting (empty, or only unreadable lines) is
// a lost one and makes way (SetAsideLostConfigFile); any other existing Config.ini, readable or not,
// or a link in its place, is never touched. Returns true when the file was written. Called once by main on
// the GUI thread, before the language is selected.
bool WriteInstallDefaults(const QString& dataPath);

// The skin and the language an installation starts with: style/style "1" (the dark skin,
// "ResourcesBlank") and System/Language "English".
QList<QPair<QString, QString>> InstallSettings();

// The storage-folder settings of a first run, key and value in the order they are written: the data
// folder followed by "/Picture", "/HandleRecord", "/RemoteRecord" and "/BackupRecordPath".
QList<QPair<QString, QString>> FirstRunStorageFolders(const QString& dataPath);

// The alarm-sound settings of a first run, key and value in the order they are written. The sound
// folder lies beside the program folder, and the values are relative to the program folder (the
// program resolves them as it reads them, ResolveProgramPath): "../sound/zh_cn/" for the language
// "Chinese", "../sound/en/" for "English" and "../sound/else/" for any other (or none). Chinese and
// English name one sound per alarm kind, any other language "alarm sensor.wav" for all.
QList<QPair<QString, QString>> FirstRunAlarmSounds(const QString& language);
