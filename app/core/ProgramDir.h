#pragma once
#include <QString>

// The folder of the program file: every installed folder (Organization, Language, the skins) is
// found relative to it, never relative to the current directory. Works before the application
// object exists (through /proc/self/exe). Any thread.
QString ProgramDir();

// Points ProgramDir() at another folder (tests build a scratch installation tree); an empty text
// restores the real folder. Call before any singleton computes its folders.
void OverrideProgramDir(const QString& dir);

// A path of Config.ini (a storage folder, an alarm sound) as the program uses it: an absolute path
// stands as it is, so installations that store absolute paths keep them; a relative one is taken from
// the program's folder ("../Organization/Picture" is the data folder's Picture folder, and
// "../sound/en/motion detect.wav" a sound of the tree, wherever the tree was copied); an empty text
// stays empty. Any thread.
QString ResolveProgramPath(const QString& stored);

// The text a path is written back as: the text stored before when it names the same path (a relative
// path that the operator left as it was stays relative), otherwise the path itself.
QString StoredProgramPath(const QString& path, const QString& storedBefore);
