#pragma once
#include <QString>

// The folder of the program file: every installed folder (Organization, Language, the skins) is
// found relative to it, never relative to the current directory. Works before the application
// object exists (through /proc/self/exe). Any thread.
QString ProgramDir();

// Points ProgramDir() at another folder (tests build a scratch installation tree); an empty text
// restores the real folder. Call before any singleton computes its folders.
void OverrideProgramDir(const QString& dir);
