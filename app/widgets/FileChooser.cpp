#include "FileChooser.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHash>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QShortcut>
#include <QSplitter>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>
#include <array>

#include "CInformation.h"
#include "CInitLanguage.h"
#include "ProgramDir.h"
#include "TextKey.h"

namespace {

FileChooser& Installed()
{
    static FileChooser chooser;
    return chooser;
}

// The folder of the last path a chooser gave in this run; empty before the first.
QString& LastFolder()
{
    static QString folder;
    return folder;
}

// Whether a chooser of kind may open in folder: an existing folder, given whole, and for a file to save
// one outside the program's own folders.
bool UsableStart(FileChooserRequest::Kind kind, const QString& folder)
{
    if (folder.isEmpty() || QDir::isRelativePath(folder) || !QFileInfo(folder).isDir())
        return false;
    return kind != FileChooserRequest::SaveFile || ProgramFolderOf(folder).isEmpty();
}

// The patterns of a name filter as a chooser takes it: "Config File(*.ini)" gives "*.ini", a filter
// without parentheses ("*.bin") its own words.
QStringList FilterPatterns(const QString& filters)
{
    // Of several filters ("*.bin;;*.*") the first, which a chooser selects at first.
    const QString nameFilter = filters.section(QStringLiteral(";;"), 0, 0);
    static const QRegularExpression inParentheses(QStringLiteral("\\(([^()]*)\\)"));
    const QRegularExpressionMatch m = inParentheses.match(nameFilter);
    const QString patterns = m.hasMatch() ? m.captured(1) : nameFilter;
    return patterns.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
}

// A name to save under as the program writes it: a name that no pattern of the filter takes (none,
// as the chooser lists names, case aside) gets the suffix of the filter's first "*.suffix" pattern, so
// that the program's own open chooser of that filter shows the file ("SystemConfig" becomes
// "SystemConfig.ini", "log.2026.12" becomes "log.2026.12.xml", "notes.txt" becomes "notes.txt.xml");
// a name that ends in a dot takes the suffix after that dot ("backup." becomes "backup.ini"). A filter
// without such a pattern ("*", "*.*") keeps every name.
QString WithFilterSuffix(const QString& path, const QString& nameFilter)
{
    const QString name = QFileInfo(path).fileName();
    if (name.isEmpty())
        return path;
    QString suffix;
    for (const QString& pattern : FilterPatterns(nameFilter)) {
        const QRegularExpression takes(QRegularExpression::wildcardToRegularExpression(pattern),
                                       QRegularExpression::CaseInsensitiveOption);
        if (takes.match(name).hasMatch())
            return path;
        static const QRegularExpression plainSuffix(QStringLiteral("^\\*\\.[^*?\\[\\]./]+$"));
        if (suffix.isEmpty() && plainSuffix.match(pattern).hasMatch())
            suffix = pattern.mid(1);
    }
    if (!suffix.isEmpty() && name.endsWith(QLatin1Char('.')))
        return path + suffix.mid(1);
    return path + suffix;
}

// The file model's columns after the name: sizes, types, modification dates.
constexpr int kSizeColumn = 1;
constexpr int kTypeColumn = 2;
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
// and the sizes and dates read in the language in use (the file model writes sizes in the system's
// locale, "83 bytes" in a Chinese chooser). GUI thread.
class ChooserModel : public QIdentityProxyModel {
public:
    ChooserModel(const QLocale& locale, bool useDates, QObject* parent)
        : QIdentityProxyModel(parent), m_locale(locale), m_useDates(useDates)
    {
    }

    Qt::ItemFlags flags(const QModelIndex& index) const override
    {
        Qt::ItemFlags f =
            QIdentityProxyModel::flags(index) & ~(Qt::ItemIsDragEnabled | Qt::ItemIsDropEnabled);
        // Only a folder is named in place (the one New Folder made, or another of the operator's); a
        // file is never renamed from a chooser.
        if ((f & Qt::ItemIsEditable) && (!IsFolder(index) || IsProtected(index)))
            f &= ~Qt::ItemIsEditable;
        return f;
    }

    QVariant data(const QModelIndex& index, int role) const override
    {
        auto* files = qobject_cast<QFileSystemModel*>(sourceModel());
        if (files && role == Qt::DisplayRole) {
            const QModelIndex source = mapToSource(index);
            if (m_useDates && index.column() == kDateColumn) {
                const QDateTime modified = files->lastModified(source);
                if (modified.isValid())
                    return m_locale.toString(modified, QLocale::ShortFormat);
            }
            if (index.column() == kSizeColumn && !files->isDir(source))
                return m_locale.formattedDataSize(files->size(source));
        }
        return QIdentityProxyModel::data(index, role);
    }

private:
    bool IsFolder(const QModelIndex& index) const
    {
        const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel());
        return files && files->isDir(mapToSource(index));
    }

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

    QLocale m_locale;
    bool m_useDates;
    mutable QHash<QString, bool> m_protected; // by path, as the model names items
};

// The folder and save choosers make folders (New Folder, named in place) but neither rename nor delete
// anything from their menus or their Delete key.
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

// The width a cell of the view needs to show text whole, with the style's margins and padding.
int CellWidth(QAbstractItemView* view, const QString& text)
{
    QStyleOptionViewItem option;
    option.initFrom(view);
    option.font = view->font();
    option.fontMetrics = QFontMetrics(view->font());
    option.text = text;
    option.features = QStyleOptionViewItem::HasDisplay;
    return view->style()->sizeFromContents(QStyle::CT_ItemViewItem, &option, QSize(), view).width();
}

// The details view's columns after the name wide enough for their headers and texts in the language in
// use: Qt measures its default widths with English samples in the dialog's font, so the skin's font
// and padding or another language cut them ("83…es", "14 Dec...:54"). Measured again as a folder's rows
// and their types arrive and when the details are shown, and the dialog made wide enough to show the
// columns whole.
void FitColumns(QFileDialog* dialog, const QLocale& sizes, const QLocale& dates)
{
    auto* details = dialog->findChild<QTreeView*>(QStringLiteral("treeView"));
    if (!details || !details->header())
        return;
    QHeaderView* header = details->header();
    // Texts as wide as the columns show: the widest size of each unit, the folder and a file type,
    // a date and time of two-digit day, month and hour.
    std::array<QStringList, kDateColumn + 1> samples;
    for (const qint64 size : {qint64(1023), qint64(1023.99 * 1024), qint64(1023.99 * 1024 * 1024),
                              qint64(1023.99 * 1024 * 1024 * 1024)})
        samples[kSizeColumn] << sizes.formattedDataSize(size);
    samples[kTypeColumn] << DialogText("Folder") << DialogText("%1 File").arg(QStringLiteral("jpeg"));
    samples[kDateColumn] << dates.toString(QDateTime(QDate(2000, 12, 28), QTime(23, 58, 58)),
                                           QLocale::ShortFormat);
    auto* fit = new QTimer(dialog);
    fit->setSingleShot(true);
    QObject::connect(fit, &QTimer::timeout, dialog, [dialog, details, header, samples, fit] {
        for (int c = kSizeColumn; c <= kDateColumn; ++c) {
            int needed = qMax(header->sectionSizeHint(c),
                              static_cast<QAbstractItemView*>(details)->sizeHintForColumn(c));
            for (const QString& text : samples[c])
                needed = qMax(needed, CellWidth(details, text));
            if (header->sectionSize(c) < needed)
                header->resizeSection(c, needed);
        }
        // The places beside the list (the computer, the home folder) whole too.
        auto* places = dialog->findChild<QAbstractItemView*>(QStringLiteral("sidebar"));
        auto* splitter = dialog->findChild<QSplitter*>(QStringLiteral("splitter"));
        if (places && splitter && places->isVisible() && splitter->count() == 2) {
            const int needed = places->sizeHintForColumn(0) + 2 * places->frameWidth() +
                               places->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, places);
            QList<int> sizes = splitter->sizes();
            if (sizes[0] < needed) {
                sizes[1] -= needed - sizes[0];
                sizes[0] = needed;
                splitter->setSizes(sizes);
                fit->start(0); // the dialog's width once the list has its new place
                return;
            }
        }
        if (!details->isVisible())
            return;
        int columns = 0;
        for (int c = 0; c < header->count(); ++c)
            columns += header->isSectionHidden(c) ? 0 : header->sectionSize(c);
        const int shown = details->viewport()->width();
        if (columns > shown)
            dialog->resize(dialog->width() + columns - shown + 2, dialog->height());
    });
    const auto refit = [fit] { fit->start(0); };
    QAbstractItemModel* rows = details->model();
    QObject::connect(rows, &QAbstractItemModel::rowsInserted, fit, refit);
    QObject::connect(rows, &QAbstractItemModel::dataChanged, fit, refit);
    QObject::connect(rows, &QAbstractItemModel::modelReset, fit, refit);
    if (auto* detailsButton = dialog->findChild<QToolButton*>(QStringLiteral("detailModeButton")))
        QObject::connect(detailsButton, &QToolButton::clicked, fit, refit);
    refit();
}

// New Folder is offered only outside the program's own folders (ProgramFolderOf): a folder made in one
// could be neither named in place nor removed (the chooser renames and deletes nothing there). The
// dialog enables the button for every folder it enters; this runs after it.
void OfferNewFolderOutsideTheProgram(QFileDialog* dialog, QFileSystemModel* files)
{
    auto* button = dialog->findChild<QToolButton*>(QStringLiteral("newFolderButton"));
    if (!button || !files)
        return;
    const auto judge = [dialog, button] {
        if (!ProgramFolderOf(dialog->directory().absolutePath()).isEmpty())
            button->setEnabled(false);
    };
    QObject::connect(files, &QFileSystemModel::rootPathChanged, dialog, judge, Qt::QueuedConnection);
    QObject::connect(dialog, &QFileDialog::directoryEntered, dialog, judge, Qt::QueuedConnection);
    QTimer::singleShot(0, dialog, judge);
}

// Qt's file dialog that takes a name to save under only in a folder that exists (Qt's own accepts a
// typed path into a missing folder, and the write then fails with the system's words), and with the
// suffix of its filter (WithFilterSuffix): the name is completed in the name field before Qt's own
// accept, so that Qt asks about replacing the file that will be written.
class ChooserDialog : public QFileDialog {
public:
    ChooserDialog(QWidget* parent, const QString& caption, const QString& start, const QString& filter)
        : QFileDialog(parent, caption, start, filter)
    {
    }

    void accept() override
    {
        const QString chosen = selectedFiles().value(0);
        if (acceptMode() == AcceptSave && !chosen.isEmpty() && !QFileInfo(chosen).isDir()) {
            const QString folder = QFileInfo(chosen).absolutePath();
            if (!QFileInfo(folder).isDir()) {
                CInformation box(this);
                box.setText(CInitLanguage::GetInstance()
                                ->Translate(TEXT_KEY(
                                    "MyCtrl.The folder %1 does not exist: choose a folder that does, "
                                    "or make one with New Folder."))
                                .arg(QDir::toNativeSeparators(folder)));
                box.exec();
                return;
            }
            const QString named = WithFilterSuffix(chosen, selectedNameFilter());
            auto* field = findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            if (named != chosen && field)
                field->setText(QFileInfo(named).absolutePath() == directory().absolutePath()
                                   ? QFileInfo(named).fileName()
                                   : named);
        }
        QFileDialog::accept();
    }
};

// Keeps the folder of what a chooser gave for the next one.
QString NoteChosen(FileChooserRequest::Kind kind, const QString& chosen)
{
    if (!chosen.isEmpty())
        LastFolder() = kind == FileChooserRequest::Folder
                           ? QDir::cleanPath(QFileInfo(chosen).absoluteFilePath())
                           : QFileInfo(chosen).absolutePath();
    return chosen;
}

} // namespace

QString ChooserStartPath(const FileChooserRequest& request)
{
    QString folder = request.startPath;
    QString name;
    if (request.kind != FileChooserRequest::Folder && !request.startPath.isEmpty() &&
        !QFileInfo(request.startPath).isDir()) {
        const QFileInfo proposed(request.startPath);
        name = proposed.fileName();
        folder = proposed.isAbsolute() ? proposed.absolutePath() : QString();
    }
    // A start that cannot serve gives way to the last folder used, the home folder, the root, in
    // that order: each may be missing (a home folder removed or never made).
    for (const QString& next : {LastFolder(), QDir::homePath(), QDir::rootPath()}) {
        if (UsableStart(request.kind, folder))
            break;
        folder = next;
    }
    folder = QDir::cleanPath(folder);
    return name.isEmpty() ? folder : QDir(folder).filePath(name);
}

QString ChooseFile(QWidget* parent, const FileChooserRequest& asked)
{
    FileChooserRequest request = asked;
    request.startPath = ChooserStartPath(asked);
    // A name to save under carries its filter's suffix whichever chooser gave it.
    const auto named = [&request](const QString& chosen, const QString& nameFilter) {
        return request.kind == FileChooserRequest::SaveFile && !chosen.isEmpty()
                   ? WithFilterSuffix(chosen, nameFilter)
                   : chosen;
    };
    if (Installed())
        return NoteChosen(request.kind, named(Installed()(parent, request), request.filter));
    // Declared before the dialog: its file model reads types through the provider until it is gone.
    ChooserIconProvider icons;
    // Qt's own dialog, not the desktop's: the rules below (and the language) hold only there.
    ChooserDialog dialog(parent, request.caption, request.startPath,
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
    FitColumns(&dialog, locale, localDates ? locale : QLocale::system());
    switch (request.kind) {
    case FileChooserRequest::Folder:
        dialog.setFileMode(QFileDialog::Directory);
        dialog.setOption(QFileDialog::ShowDirsOnly);
        RemoveRenameAndDelete(&dialog);
        OfferNewFolderOutsideTheProgram(&dialog, dialog.findChild<QFileSystemModel*>());
        break;
    case FileChooserRequest::SaveFile:
        // A file to save may go to a new folder, made as in the folder chooser; nothing else is
        // renamed, deleted or moved from it (it would reach the program's own stores).
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        RemoveRenameAndDelete(&dialog);
        OfferNewFolderOutsideTheProgram(&dialog, dialog.findChild<QFileSystemModel*>());
        break;
    case FileChooserRequest::OpenFile:
        // The open chooser only names a file: its model is read-only, so nothing is renamed, deleted,
        // moved or made from it.
        dialog.setFileMode(QFileDialog::ExistingFile);
        dialog.setOption(QFileDialog::ReadOnly);
        break;
    }
    if (dialog.exec() != QDialog::Accepted)
        return QString();
    return NoteChosen(request.kind, named(dialog.selectedFiles().value(0), dialog.selectedNameFilter()));
}

void SetFileChooser(FileChooser chooser)
{
    Installed() = std::move(chooser);
}
