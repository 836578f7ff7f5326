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
    if (request.kind == FileChooserRequest::SaveFile)
        return QFileDialog::getSaveFileName(parent, request.caption, request.startPath, request.filter);
    return QFileDialog::getOpenFileName(parent, request.caption, request.startPath, request.filter);
}

void SetFileChooser(FileChooser chooser)
{
    Installed() = std::move(chooser);
}
