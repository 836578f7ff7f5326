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
    QString startPath; // file chooser: the proposed file or folder; folder chooser: the start folder
    QString filter;    // file chooser only, as QFileDialog takes it ("Xml File(*.xml)")
};

// Returns the chosen path, or an empty text when the user cancelled.
using FileChooser = std::function<QString(QWidget* parent, const FileChooserRequest& request)>;

// Runs the installed chooser; by default Qt's own file dialog (never the desktop's), in the language
// in use (its texts, the type names and dates of its list), through which nothing is dragged or
// dropped: an existing file or a file name to save under, both read-only (nothing renamed, deleted or
// made from their menus); or an existing folder, folders only shown, which makes a new folder outside
// the program's own folders and names it in place but deletes none and renames none of the program's
// own (IsProgramTreeItem). The details list shows its columns whole, sizes and dates in the language.
QString ChooseFile(QWidget* parent, const FileChooserRequest& request);
// Installs a chooser in place of the dialogs; an empty function brings the dialogs back.
void SetFileChooser(FileChooser chooser);
