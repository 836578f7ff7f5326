#include "FileChooser.h"

#include <QFileDialog>

namespace {

FileChooser& Installed()
{
    static FileChooser chooser;
    return chooser;
}

} // namespace

QString ChooseFile(QWidget* parent, const FileChooserRequest& request)
{
    if (Installed())
        return Installed()(parent, request);
    if (request.kind == FileChooserRequest::Folder)
        return QFileDialog::getExistingDirectory(parent, request.caption, request.startPath,
                                                 QFileDialog::ShowDirsOnly);
    // The file choosers only name a file: their context menu neither renames nor deletes one (it
    // would reach the program's own stores).
    if (request.kind == FileChooserRequest::SaveFile)
        return QFileDialog::getSaveFileName(parent, request.caption, request.startPath, request.filter,
                                            nullptr, QFileDialog::ReadOnly);
    return QFileDialog::getOpenFileName(parent, request.caption, request.startPath, request.filter, nullptr,
                                        QFileDialog::ReadOnly);
}

void SetFileChooser(FileChooser chooser)
{
    Installed() = std::move(chooser);
}
