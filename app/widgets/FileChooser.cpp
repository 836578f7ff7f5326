#include "FileChooser.h"

#include <QAction>
#include <QCoreApplication>
#include <QFileDialog>
#include <QFileIconProvider>
#include <QFileSystemModel>
#include <QHash>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QShortcut>
#include <QTimer>
#include <QTreeView>

#include "CInitLanguage.h"
#include "ProgramDir.h"

namespace {

FileChooser& Installed()
{
    static FileChooser chooser;
    return chooser;
}

// The file model's column of modification dates.
constexpr int kDateColumn = 3;

// Qt's text in the dialog's translation context, as the installed qtbase translation holds the type
// names; the text itself where it has none (English).
QString DialogText(const char* text)
{
    return QCoreApplication::translate("QFileDialog", text);
}

// The type column in the language in use: Qt asks for folder and file type names under a context
// that the installed qtbase translation does not carry (and names files by their English MIME
// comment), so folders and files are named with the dialog's own translated texts where there are
// some. Called on the dialog model's reading thread.
class ChooserIconProvider : public QFileIconProvider {
public:
    QString type(const QFileInfo& info) const override
    {
        if (info.isDir()) {
            const QString folder = DialogText("Folder");
            if (folder != QLatin1String("Folder"))
                return folder;
        } else if (info.isFile()) {
            const QString file = DialogText("%1 File");
            if (file != QLatin1String("%1 File"))
                return info.suffix().isEmpty() ? DialogText("File") : file.arg(info.suffix());
        }
        return QFileIconProvider::type(info);
    }
};

// Between the chooser's file model and its views: nothing is dragged or dropped (a drop moves
// folders), the program's own folders (and those that hold them) cannot be edited in place (a rename),
// and the dates read in the language in use. GUI thread.
class ChooserModel : public QIdentityProxyModel {
public:
    ChooserModel(const QLocale& dates, bool useDates, QObject* parent)
        : QIdentityProxyModel(parent), m_dates(dates), m_useDates(useDates)
    {
    }

    Qt::ItemFlags flags(const QModelIndex& index) const override
    {
        Qt::ItemFlags f =
            QIdentityProxyModel::flags(index) & ~(Qt::ItemIsDragEnabled | Qt::ItemIsDropEnabled);
        if ((f & Qt::ItemIsEditable) && IsProtected(index))
            f &= ~Qt::ItemIsEditable;
        return f;
    }

    QVariant data(const QModelIndex& index, int role) const override
    {
        if (m_useDates && role == Qt::DisplayRole && index.column() == kDateColumn)
            if (auto* files = qobject_cast<QFileSystemModel*>(sourceModel())) {
                const QDateTime modified = files->lastModified(mapToSource(index));
                if (modified.isValid())
                    return m_dates.toString(modified, QLocale::ShortFormat);
            }
        return QIdentityProxyModel::data(index, role);
    }

private:
    bool IsProtected(const QModelIndex& index) const
    {
        const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel());
        if (!files)
            return true;
        const QString path = files->filePath(mapToSource(index));
        auto it = m_protected.constFind(path);
        if (it == m_protected.cend())
            it = m_protected.insert(path, IsProgramTreeItem(path));
        return it.value();
    }

    QLocale m_dates;
    bool m_useDates;
    mutable QHash<QString, bool> m_protected; // by path, as the model names items
};

// The folder chooser makes folders (New Folder, named in place) but neither renames nor deletes one
// from its menu or its Delete key.
void RemoveRenameAndDelete(QFileDialog* dialog)
{
    for (const char* name : {"qt_rename_action", "qt_delete_action"})
        if (auto* action = dialog->findChild<QAction*>(QLatin1String(name))) {
            action->setVisible(false);
            action->setEnabled(false);
        }
    for (QShortcut* shortcut : dialog->findChildren<QShortcut*>())
        if (shortcut->key() == QKeySequence(QKeySequence::Delete))
            shortcut->setEnabled(false);
}

// The details view's date column wide enough for a date of the language (Qt's default width cuts it
// to "14 Dec...:54").
void WidenDateColumn(QFileDialog* dialog, const QLocale& dates)
{
    auto* details = dialog->findChild<QTreeView*>(QStringLiteral("treeView"));
    if (!details || !details->header())
        return;
    QHeaderView* header = details->header();
    // A wide date and time: two-digit day, month and hour.
    const QString widest =
        dates.toString(QDateTime(QDate(2000, 12, 28), QTime(23, 58, 58)), QLocale::ShortFormat);
    const int needed = header->fontMetrics().horizontalAdvance(widest) + 24; // the cell's margins
    if (header->sectionSize(kDateColumn) < needed)
        header->resizeSection(kDateColumn, needed);
    // And, once it is laid out on the screen, the dialog wide enough to show the columns whole.
    QTimer::singleShot(0, dialog, [dialog, details, header] {
        int columns = 0;
        for (int c = 0; c < header->count(); ++c)
            columns += header->isSectionHidden(c) ? 0 : header->sectionSize(c);
        const int shown = details->viewport()->width();
        if (columns > shown)
            dialog->resize(dialog->width() + columns - shown + 2, dialog->height());
    });
}

} // namespace

QString ChooseFile(QWidget* parent, const FileChooserRequest& request)
{
    if (Installed())
        return Installed()(parent, request);
    // Declared before the dialog: its file model reads types through the provider until it is gone.
    ChooserIconProvider icons;
    // Qt's own dialog, not the desktop's: the rules below (and the language) hold only there.
    QFileDialog dialog(parent, request.caption, request.startPath,
                       request.kind == FileChooserRequest::Folder ? QString() : request.filter);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setIconProvider(&icons);
    // Qt's own texts follow the installed translation; the dates follow the language's locale too,
    // except in English, where they stay as Qt writes them.
    const QLocale locale = CInitLanguage::GetInstance()->GetLocale();
    const bool localDates = locale.language() != QLocale::English;
    if (localDates)
        dialog.setLocale(locale);
    dialog.setProxyModel(new ChooserModel(locale, localDates, &dialog));
    WidenDateColumn(&dialog, localDates ? locale : QLocale::system());
    switch (request.kind) {
    case FileChooserRequest::Folder:
        dialog.setFileMode(QFileDialog::Directory);
        dialog.setOption(QFileDialog::ShowDirsOnly);
        RemoveRenameAndDelete(&dialog);
        break;
    case FileChooserRequest::SaveFile:
        // The file choosers only name a file: their model is read-only, so nothing is renamed, deleted,
        // moved or made from them (it would reach the program's own stores).
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        dialog.setOption(QFileDialog::ReadOnly);
        break;
    case FileChooserRequest::OpenFile:
        dialog.setFileMode(QFileDialog::ExistingFile);
        dialog.setOption(QFileDialog::ReadOnly);
        break;
    }
    if (dialog.exec() != QDialog::Accepted)
        return QString();
    return dialog.selectedFiles().value(0);
}

void SetFileChooser(FileChooser chooser)
{
    Installed() = std::move(chooser);
}
