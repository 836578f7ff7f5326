#pragma once
// The file and folder choosers of the widget kit, behind one replaceable function so that tests
// answer them without opening a native dialog. GUI thread only.
#include <QString>
#include <functional>

class QWidget;

struct FileChooserRequest {
    // OpenFile an existing file, SaveFile a name to write (existing or not), Folder an existing folder.
    enum Kind { OpenFile, Folder, SaveFile };
    Kind kind = OpenFile;
    QString caption;
    // File chooser: the proposed file (a bare name: in the start folder) or folder; folder chooser: the
    // start folder. ChooserStartPath judges it before the chooser opens.
    QString startPath;
    QString filter; // file chooser only, as QFileDialog takes it ("Xml File(*.xml)")
};

// Returns the chosen path, or an empty text when the user cancelled.
using FileChooser = std::function<QString(QWidget* parent, const FileChooserRequest& request)>;

// Where a chooser of the request opens: the request's start path when it names an existing folder
// (for a file, the folder it lies in, kept with its name) that the operator may use: for a file to save,
// a folder outside the program's own folders (ProgramFolderOf), where the export guard refuses nothing.
// Otherwise (no folder, a bare name, a folder that is missing or, for a save, the program's) the last
// folder a chooser gave in this run when it passes the same judgement, else the home folder, else (no
// home folder) the root; a proposed file name is kept there. Absolute.
QString ChooserStartPath(const FileChooserRequest& request);

// Runs the installed chooser with the start path of ChooserStartPath; by default Qt's own file dialog
// (never the desktop's), in the language in use (its texts, the type names and dates of its list),
// through which nothing is dragged or dropped: an existing file, read-only (nothing renamed, deleted or
// made from its menus); a file name to save under; or an existing folder, folders only shown. The save
// and folder choosers make a new folder outside the program's own folders and name it in place, but
// delete nothing, rename no file and none of the program's own folders (IsProgramTreeItem); a name to
// save under in a folder that does not exist is refused with a message in the language, and the
// chooser stays open. A name to save under that no pattern of the filter takes (case aside) gets the
// suffix of the filter's first "*.suffix" pattern, from either chooser ("SystemConfig" under
// "Config File(*.ini)" is "SystemConfig.ini", "notes.txt" "notes.txt.ini", "backup." "backup.ini"), so that
// the program's own open chooser of that filter lists it; the dialog asks about replacing the file of that
// name. The details list shows its columns whole, sizes and dates in the language. What it returns (when not
// empty) gives the last folder used for the next chooser.
QString ChooseFile(QWidget* parent, const FileChooserRequest& request);
// Installs a chooser in place of the dialogs; an empty function brings the dialogs back.
void SetFileChooser(FileChooser chooser);
