// The search edit's filtering of a tree (typed and by the button), the file edit's chooser
// requests and results, the real choosers (what they keep from rename and delete, the folder they
// make, the language they speak), and the password edit's focus signal.
#include <QAction>
#include <QApplication>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QListView>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QToolButton>
#include <QTreeWidget>
#include <QtTest>

#include "BoxAnswerer.h"
#include "CFileLineEdit.h"
#include "CInitLanguage.h"
#include "CPasswordlineEdit.h"
#include "CSearchEdit.h"
#include "FileChooser.h"
#include "LanguageTree.h"
#include "ProgramDir.h"
#include "ScratchTree.h"

namespace {

// Group A with the devices Cam1 (channels CH1, CH2) and Door.
struct SampleTree {
    QTreeWidget tree;
    QMap<QString, QTreeWidgetItem*> items;
    SampleTree()
    {
        auto add = [this](QTreeWidgetItem* parent, const char* text) {
            auto* item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(&tree);
            item->setText(0, QString::fromLatin1(text));
            items.insert(item->text(0), item);
            return item;
        };
        QTreeWidgetItem* a = add(nullptr, "A");
        QTreeWidgetItem* cam = add(a, "Cam1");
        add(cam, "CH1");
        add(cam, "CH2");
        add(a, "Door");
    }
    QStringList Visible() const
    {
        QStringList out;
        for (auto it = items.begin(); it != items.end(); ++it)
            if (!it.value()->isHidden())
                out << it.key();
        std::sort(out.begin(), out.end());
        return out;
    }
    bool VisibleExpanded() const
    {
        for (QTreeWidgetItem* item : items)
            if (!item->isHidden() && item->childCount() > 0 && !item->isExpanded())
                return false;
        return true;
    }
};

// What a chooser's context menu offered: whether it was shown, and Rename and Delete usable in it.
struct MenuOffer {
    bool shown = false;
    bool rename = true;
    bool remove = true;
    bool newFolder = true;
};

// The view of the chooser that is shown (list or details).
QAbstractItemView* ShownView(QFileDialog* dialog)
{
    for (const char* name : {"listView", "treeView"})
        if (auto* view = dialog->findChild<QAbstractItemView*>(QLatin1String(name));
            view && view->isVisible())
            return view;
    return nullptr;
}

// The shown view's row of path, once the chooser's file model (which reads folders on a thread of its
// own) lists it; invalid when it does not within 5 s.
QModelIndex Listed(QFileDialog* dialog, const QString& path)
{
    auto* files = dialog->findChild<QFileSystemModel*>();
    if (!files || !ShownView(dialog))
        return QModelIndex();
    QModelIndex row;
    (void)QTest::qWaitFor(
        [&] {
            const QModelIndex source = files->index(path);
            row = dialog->proxyModel() ? dialog->proxyModel()->mapFromSource(source) : source;
            return row.isValid() && QFileInfo::exists(path);
        },
        5000);
    return row;
}

// The editor a rename or a new folder opened in place in the shown view; null when none is open.
QLineEdit* OpenEditor(QFileDialog* dialog)
{
    QAbstractItemView* view = ShownView(dialog);
    if (!view)
        return nullptr;
    for (QLineEdit* editor : view->viewport()->findChildren<QLineEdit*>())
        if (editor->isVisible())
            return editor;
    return nullptr;
}

// Types a name into the editor open in the shown view and confirms it with Return; nothing when no
// editor is open.
void TypeIntoEditor(QFileDialog* dialog, const QString& name)
{
    QLineEdit* editor = OpenEditor(dialog);
    if (!editor)
        return;
    editor->selectAll();
    QTest::keyClicks(editor, name);
    QTest::keyClick(editor, Qt::Key_Return);
}

// Opens the shown view's context menu on row as a right click does, notes what it offers, and
// triggers the action of that object name when it is offered.
MenuOffer UseContextMenu(QFileDialog* dialog, const QModelIndex& row, const char* use)
{
    MenuOffer offer;
    QAbstractItemView* view = ShownView(dialog);
    view->setCurrentIndex(row);
    view->selectionModel()->select(row, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    QAction* chosen = nullptr;
    QTimer hand;
    QObject::connect(&hand, &QTimer::timeout, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu || offer.shown)
            return;
        offer.shown = true;
        for (QAction* action : menu->actions()) {
            const bool usable = action->isVisible() && action->isEnabled();
            if (action->objectName() == QLatin1String("qt_rename_action"))
                offer.rename = usable;
            if (action->objectName() == QLatin1String("qt_delete_action"))
                offer.remove = usable;
            if (action->objectName() == QLatin1String("qt_new_folder_action"))
                offer.newFolder = usable;
            if (action->objectName() == QLatin1String(use) && usable)
                chosen = action;
        }
        menu->close();
    });
    hand.start(20);
    emit view->customContextMenuRequested(view->visualRect(row).center());
    hand.stop();
    if (chosen)
        chosen->trigger();
    return offer;
}

// Runs steps once in the real chooser (the active modal file dialog) while it is open, as an operator
// would, its window active; a question box meanwhile (a delete's "Are you sure") is answered Yes. The
// chooser is closed after the steps unless they closed it.
class InChooser {
public:
    explicit InChooser(std::function<void(QFileDialog*)> steps) : m_steps(std::move(steps))
    {
        QObject::connect(&m_look, &QTimer::timeout, [this] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (!dialog || m_ran)
                return;
            m_ran = true;
            QApplication::setActiveWindow(dialog);
            (void)QTest::qWaitForWindowActive(dialog);
            m_steps(dialog);
            if (dialog->isVisible())
                dialog->reject();
        });
        QObject::connect(&m_answer, &QTimer::timeout, [] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()))
                if (QAbstractButton* yes = box->button(QMessageBox::Yes))
                    yes->click();
        });
        m_look.start(20);
        m_answer.start(20);
    }

private:
    std::function<void(QFileDialog*)> m_steps;
    QTimer m_look, m_answer;
    bool m_ran = false;
};

// Opens the chooser of the request with ChooseFile and runs steps in it; what it returned.
QString RunChooser(const FileChooserRequest& request, std::function<void(QFileDialog*)> steps)
{
    InChooser in(std::move(steps));
    return ChooseFile(nullptr, request);
}

} // namespace

class TstLineEdits : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { SetFileChooser(nullptr); }

    void typedFilter_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("visible");
        const QStringList all{"A", "CH1", "CH2", "Cam1", "Door"};
        QTest::newRow("Cam keeps the subtree") << "Cam" << QStringList{"A", "CH1", "CH2", "Cam1"};
        QTest::newRow("case-sensitive") << "cam" << QStringList{};
        QTest::newRow("CH1 alone") << "CH1" << QStringList{"A", "CH1", "Cam1"};
        QTest::newRow("Door") << "oo" << QStringList{"A", "Door"};
        QTest::newRow("empty shows all") << "" << all;
    }
    void typedFilter()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, visible);
        QWidget form;
        SampleTree sample;
        auto* edit = new CSearchEdit(&form);
        edit->setTreeWidget(&sample.tree);
        edit->setText(QStringLiteral("zzz")); // set from the program: filters as typing does
        QCOMPARE(sample.Visible(), QStringList{});
        edit->setText(text);
        QCOMPARE(sample.Visible(), visible);
        QVERIFY(sample.VisibleExpanded());
    }

    void buttonMatchesExactly_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("visible");
        QTest::newRow("no item is named Cam") << "Cam" << QStringList{};
        QTest::newRow("Cam1 with subtree") << "Cam1" << QStringList{"A", "CH1", "CH2", "Cam1"};
    }
    void buttonMatchesExactly()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, visible);
        QWidget form;
        SampleTree sample;
        auto* edit = new CSearchEdit(&form);
        QSignalBlocker quiet(edit); // set the text without the typed filter
        edit->setText(text);
        edit->setTreeWidget(&sample.tree);
        edit->searchButton()->click();
        QCOMPARE(sample.Visible(), visible);
        QVERIFY(sample.VisibleExpanded());
    }

    void buttonWithEmptyTextChangesNothing()
    {
        QWidget form;
        SampleTree sample;
        auto* edit = new CSearchEdit(&form);
        edit->setTreeWidget(&sample.tree);
        sample.items["Door"]->setHidden(true);
        edit->searchButton()->click();
        QCOMPARE(sample.Visible(), (QStringList{"A", "CH1", "CH2", "Cam1"}));
    }

    void noTreeDoesNothing()
    {
        QWidget form;
        auto* edit = new CSearchEdit(&form);
        edit->setText(QStringLiteral("x"));
        edit->searchButton()->click(); // no crash
    }

    void searchButtonFollowsResize()
    {
        QWidget form;
        auto* edit = new CSearchEdit(&form);
        QCOMPARE(edit->searchButton()->parentWidget(), &form);
        edit->setGeometry(10, 20, 150, 23);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QCOMPARE(edit->searchButton()->geometry(), QRect(10 + 150 - 23, 22, 18, 18));
        QCOMPARE(edit->textMargins().right(), 18);
    }

    void fileRequests_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("bin");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("caption"); // text keys, shown in the language in use
        QTest::addColumn<QString>("filter");
        QTest::newRow("wav") << 1 << true << int(FileChooserRequest::OpenFile) << "MyCtrl.Select a wav file"
                             << "MyCtrl.Wav File(*.wav)";
        QTest::newRow("xml ignores bin")
            << 2 << true << int(FileChooserRequest::OpenFile) << "MyCtrl.Select a xml file"
            << "MyCtrl.Xml File(*.xml)";
        QTest::newRow("bin") << 0 << true << int(FileChooserRequest::OpenFile) << ""
                             << "*.bin;;*.*";
        QTest::newRow("folder") << 0 << false << int(FileChooserRequest::Folder) << "MyCtrl.Select a folder"
                                << "";
        QTest::newRow("other mode is a folder")
            << 7 << false << int(FileChooserRequest::Folder) << "MyCtrl.Select a folder"
            << "";
    }
    void fileRequests()
    {
        QFETCH(int, mode);
        QFETCH(bool, bin);
        QFETCH(int, kind);
        QFETCH(QString, caption);
        QFETCH(QString, filter);
        const auto text = [](const QString& key) {
            return key.startsWith(QLatin1String("MyCtrl.")) ? Translate(key.toUtf8().constData()) : key;
        };
        const FileChooserRequest r = CFileLineEdit::RequestFor(mode, bin, QStringLiteral("/data/x"));
        QCOMPARE(int(r.kind), kind);
        QCOMPARE(r.caption, text(caption));
        QCOMPARE(r.filter, text(filter));
        QCOMPARE(r.startPath, QStringLiteral("/data/x")); // the folder chooser starts at the current path
    }

    // Where each chooser opens, as the chooser is asked: a file to save never in the program's own
    // folders (where the export guard refuses it) nor in a folder that is missing, and no chooser in the
    // working folder (the program's) for want of a start; there the last folder a chooser gave in this
    // run, with the proposed name, else the home folder. A start the operator can use is kept.
    void choosersStartWhereTheOperatorCanWork()
    {
        ScratchTree tree;
        for (const char* folder : {"Organization", "sound", "exports"})
            tree.MakeDir(QLatin1String(folder));
        tree.Write(QStringLiteral("sound/alarm.wav"), "RIFF");
        QTemporaryDir used, other;
        QString asked;
        QString answer = used.filePath(QStringLiteral("first.xml"));
        SetFileChooser([&](QWidget*, const FileChooserRequest& r) {
            asked = r.startPath;
            return answer;
        });
        const auto ask = [&](FileChooserRequest::Kind kind, const QString& start) {
            FileChooserRequest request;
            request.kind = kind;
            request.startPath = start;
            ChooseFile(nullptr, request);
            return asked;
        };
        using K = FileChooserRequest;
        ask(K::SaveFile, other.filePath(QStringLiteral("x.xml"))); // gives the folder "used"
        answer.clear();                                            // cancelled from now on
        const QString last = QDir::cleanPath(used.path());
        struct Case {
            const char* name;
            K::Kind kind;
            QString start;
            QString expected;
        };
        const Case cases[] = {
            {"a bare name", K::SaveFile, QStringLiteral("device"), last + QStringLiteral("/device")},
            {"no start", K::SaveFile, QString(), last},
            {"the program folder", K::SaveFile, tree.Path(QStringLiteral("bin/x.xml")),
             last + QStringLiteral("/x.xml")},
            {"the data folder", K::SaveFile, tree.Path(QStringLiteral("Organization/x.xml")),
             last + QStringLiteral("/x.xml")},
            {"a missing folder", K::SaveFile, other.filePath(QStringLiteral("no/x.xml")),
             last + QStringLiteral("/x.xml")},
            {"the operator's folder", K::SaveFile, tree.Path(QStringLiteral("exports/x.xml")),
             tree.Path(QStringLiteral("exports/x.xml"))},
            {"open without a start", K::OpenFile, QString(), last},
            {"open a sound of the program", K::OpenFile, tree.Path(QStringLiteral("sound/alarm.wav")),
             tree.Path(QStringLiteral("sound/alarm.wav"))},
            {"folder without a start", K::Folder, QString(), last},
            {"folder kept", K::Folder, other.path(), QDir::cleanPath(other.path())},
        };
        for (const Case& c : cases)
            QVERIFY2(ask(c.kind, c.start) == c.expected,
                     qPrintable(QStringLiteral("%1: %2").arg(QLatin1String(c.name), asked)));
        // The last folder given is the program's: a file to save starts at home, a file to open there.
        answer = tree.Path(QStringLiteral("bin/libMP4.so"));
        ask(K::OpenFile, QString());
        answer.clear();
        QCOMPARE(ask(K::SaveFile, QStringLiteral("device")),
                 QDir(QDir::homePath()).filePath(QStringLiteral("device")));
        QCOMPARE(ask(K::OpenFile, QString()), tree.Bin());
        // A storage-folder field without a path leaves the start to the chooser.
        QCOMPARE(CFileLineEdit::RequestFor(0, false, QString()).startPath, QString());
    }

    // A name to save under, typed into a folder that does not exist, is refused in the language with
    // the folder named; the chooser stays open for another choice, and nothing is made.
    void saveChooserRefusesAMissingFolder()
    {
        QTemporaryDir dir;
        const QString missing = dir.filePath(QStringLiteral("missing"));
        FileChooserRequest request;
        request.kind = FileChooserRequest::SaveFile;
        request.startPath = dir.filePath(QStringLiteral("list.xml"));
        request.filter = QStringLiteral("Xml File(*.xml)");
        BoxAnswerer boxes;
        bool stillOpen = false;
        const QString chosen = RunChooser(request, [&](QFileDialog* dialog) {
            auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            if (!name)
                return;
            name->setText(QStringLiteral("missing/list.xml"));
            static_cast<QDialog*>(dialog)->accept(); // as its Save button does
            stillOpen = dialog->isVisible();
        });
        QCOMPARE(boxes.texts,
                 QStringList{Translate(TEXT_KEY("MyCtrl.The folder %1 does not exist: choose a folder that "
                                                "does, or make one with New Folder."))
                                 .arg(QDir::toNativeSeparators(missing))});
        QVERIFY(stillOpen);
        QCOMPARE(chosen, QString());
        QVERIFY(!QFileInfo::exists(missing));
    }

    // A name to save under carries its filter's suffix, so that the program's own open chooser of that
    // filter lists the file: a name without it gets it, a name with it (capitals aside) keeps it, a name
    // of another suffix or with dots of its own gets it after them. A filter that takes any name keeps
    // the name, and a file to open is never renamed.
    void saveNamesCarryTheFiltersSuffix_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("written");
        const int save = FileChooserRequest::SaveFile;
        const QString ini = QStringLiteral("Config File(*.ini)");
        const QString xml = QStringLiteral("XML files(*.xml)");
        const QString records = QStringLiteral("Records (*.dav *.h264 *.avi)");
        QTest::newRow("no suffix") << save << ini << "SystemConfig"
                                   << "SystemConfig.ini";
        QTest::newRow("its suffix") << save << ini << "backup.ini"
                                    << "backup.ini";
        QTest::newRow("its suffix in capitals") << save << ini << "BACKUP.INI"
                                                << "BACKUP.INI";
        QTest::newRow("another suffix") << save << xml << "notes.txt"
                                        << "notes.txt.xml";
        QTest::newRow("dots of its own") << save << xml << "log.2026.12"
                                         << "log.2026.12.xml";
        QTest::newRow("a dot at the end") << save << ini << "backup."
                                          << "backup.ini";
        QTest::newRow("one of several patterns") << save << records << "clip.avi"
                                                 << "clip.avi";
        QTest::newRow("the first of several") << save << records << "clip"
                                              << "clip.dav";
        QTest::newRow("the first of several filters") << save << "*.bin;;*.*"
                                                      << "fw"
                                                      << "fw.bin";
        QTest::newRow("any name") << save << "All (*)"
                                  << "clip"
                                  << "clip";
        QTest::newRow("no filter") << save << ""
                                   << "clip"
                                   << "clip";
        QTest::newRow("a file to open") << int(FileChooserRequest::OpenFile) << ini << "SystemConfig"
                                        << "SystemConfig";
    }
    void saveNamesCarryTheFiltersSuffix()
    {
        QFETCH(int, kind);
        QFETCH(QString, filter);
        QFETCH(QString, typed);
        QFETCH(QString, written);
        QTemporaryDir dir;
        SetFileChooser([&](QWidget*, const FileChooserRequest&) { return dir.filePath(typed); });
        FileChooserRequest request;
        request.kind = FileChooserRequest::Kind(kind);
        request.filter = filter;
        QCOMPARE(ChooseFile(nullptr, request), dir.filePath(written));
    }

    // The real save chooser completes a typed name with its filter's suffix before it accepts, so its
    // question about replacing a file names the file that will be written: an operator's own file of
    // the bare name is not asked about, the file with the suffix is.
    void saveChooserAsksAboutTheFileItWillName_data()
    {
        QTest::addColumn<QString>("existing");
        QTest::addColumn<bool>("asked");
        QTest::newRow("none") << QString() << false;
        QTest::newRow("the bare name") << QStringLiteral("SystemConfig") << false;
        QTest::newRow("the name with the suffix") << QStringLiteral("SystemConfig.ini") << true;
    }
    void saveChooserAsksAboutTheFileItWillName()
    {
        QFETCH(QString, existing);
        QFETCH(bool, asked);
        QTemporaryDir dir;
        if (!existing.isEmpty()) {
            QFile f(dir.filePath(existing));
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        FileChooserRequest request;
        request.kind = FileChooserRequest::SaveFile;
        request.startPath = dir.filePath(QStringLiteral("SystemConfig"));
        request.filter = QStringLiteral("Config File(*.ini)");
        // One timer types the bare name into the chooser and accepts it as its Save button does; the
        // other, alone in answering, reads the question that follows and answers Yes (a timer does not
        // fire again while its own handler runs the question).
        QStringList questions;
        bool typed = false;
        QTimer hand, answer;
        QObject::connect(&hand, &QTimer::timeout, [&] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (!dialog || typed)
                return;
            typed = true;
            if (auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
                name->setText(QStringLiteral("SystemConfig"));
            static_cast<QDialog*>(dialog)->accept();
            if (dialog->isVisible())
                dialog->reject();
        });
        QObject::connect(&answer, &QTimer::timeout, [&] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()))
                if (QAbstractButton* yes = box->button(QMessageBox::Yes)) {
                    questions << box->text();
                    yes->click();
                }
        });
        hand.start(20);
        answer.start(20);
        const QString chosen = ChooseFile(nullptr, request);
        QCOMPARE(chosen, dir.filePath(QStringLiteral("SystemConfig.ini")));
        QCOMPARE(questions.size(), asked ? 1 : 0);
        if (asked)
            QVERIFY2(questions[0].contains(QStringLiteral("SystemConfig.ini")), qPrintable(questions[0]));
    }

    // Without a home folder (removed, or never made) and no usable last folder, a chooser starts at the
    // root, as it gives way for any other missing folder.
    void missingHomeFolderGivesWayToTheRoot()
    {
        QTemporaryDir gone;
        const QString home = gone.filePath(QStringLiteral("home"));
        SetFileChooser(
            [&](QWidget*, const FileChooserRequest&) { return gone.filePath(QStringLiteral("x.xml")); });
        FileChooserRequest first;
        first.kind = FileChooserRequest::SaveFile;
        ChooseFile(nullptr, first); // the last folder, removed below
        QVERIFY(gone.remove());
        const QByteArray oldHome = qgetenv("HOME");
        const auto restore = qScopeGuard([&] { qputenv("HOME", oldHome); });
        qputenv("HOME", QFile::encodeName(home));
        for (const auto kind : {FileChooserRequest::SaveFile, FileChooserRequest::OpenFile}) {
            FileChooserRequest request;
            request.kind = kind;
            request.startPath = QStringLiteral("device");
            QCOMPARE(ChooserStartPath(request), QDir::rootPath() + QStringLiteral("device"));
        }
        FileChooserRequest folder;
        folder.kind = FileChooserRequest::Folder;
        QCOMPARE(ChooserStartPath(folder), QDir::rootPath());
    }

    void fileResults()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("a.xml"));
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.close();

        QWidget form;
        auto* edit = new CFileLineEdit(&form);
        QCOMPARE(edit->focusPolicy(), Qt::NoFocus);
        edit->fileMode = 2;
        const QString previous = dir.filePath(QStringLiteral("b.xml")); // in a folder that exists
        edit->setText(previous);
        QString answer;
        FileChooserRequest asked;
        SetFileChooser([&](QWidget*, const FileChooserRequest& r) {
            asked = r;
            return answer;
        });

        answer.clear(); // cancelled
        edit->browseButton()->click();
        QCOMPARE(asked.startPath, previous);
        QCOMPARE(edit->text(), previous);

        answer = dir.filePath(QStringLiteral("missing.xml")); // cannot be opened: not taken
        edit->browseButton()->click();
        QCOMPARE(edit->text(), previous);

        answer = dir.path() + QStringLiteral("/./a.xml");
        edit->browseButton()->click();
        QCOMPARE(edit->text(), QFileInfo(file).absolutePath() + QStringLiteral("/a.xml"));

        edit->fileMode = 0;
        answer = QStringLiteral("C:\\records\\day1");
        edit->browseButton()->click();
        QCOMPARE(edit->text(), QStringLiteral("C:/records/day1"));
        answer.clear();
        edit->browseButton()->click();
        QCOMPARE(edit->text(), QStringLiteral("C:/records/day1"));
    }

    // The real file choosers, as the import and export dialogs open them: the Delete of their context
    // menu, confirmed as the operator would, removes nothing there, and Rename is not offered.
    void fileChoosersNeitherRenameNorDelete_data()
    {
        QTest::addColumn<int>("kind");
        QTest::newRow("import") << int(FileChooserRequest::OpenFile);
        QTest::newRow("export") << int(FileChooserRequest::SaveFile);
    }
    void fileChoosersNeitherRenameNorDelete()
    {
        QFETCH(int, kind);
        QTemporaryDir dir;
        const QString store = dir.filePath(QStringLiteral("userinfo.xml"));
        {
            QFile f(store);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("<UserInfo/>\n");
        }
        FileChooserRequest request;
        request.kind = FileChooserRequest::Kind(kind);
        request.startPath = dir.path();
        request.filter = QStringLiteral("Xml File(*.xml)");
        MenuOffer offer;
        bool selected = false;
        RunChooser(request, [&](QFileDialog* dialog) {
            const QModelIndex row = Listed(dialog, store);
            selected = row.isValid();
            if (selected)
                offer = UseContextMenu(dialog, row, "qt_delete_action");
        });
        QVERIFY(selected);
        QVERIFY(offer.shown);
        QVERIFY2(QFile::exists(store), "the chooser deleted the file");
        QVERIFY(!offer.remove);
        QVERIFY(!offer.rename);
    }

    // The storage-folder chooser renames and deletes none of the program's folders: not the data
    // folder, not one inside it (empty, so a delete would go through), not the program folder, not the
    // folder that holds them all; neither from its menu nor with Delete or F2, each confirmed or typed
    // as the operator would.
    void folderChooserKeepsTheProgramsFolders_data()
    {
        QTest::addColumn<QString>("start");  // relative to the tree ("" the tree, ".." the folder above)
        QTest::addColumn<QString>("folder"); // relative to the tree ("" the tree)
        QTest::newRow("the data folder") << ""
                                         << "Organization";
        QTest::newRow("an empty folder in it") << "Organization"
                                               << "Organization/Picture";
        QTest::newRow("the program folder") << ""
                                            << "bin";
        QTest::newRow("the language folder") << ""
                                             << "Language";
        QTest::newRow("a folder of sounds") << "sound"
                                            << "sound/en";
        QTest::newRow("the tree") << ".."
                                  << "";
    }
    void folderChooserKeepsTheProgramsFolders()
    {
        QFETCH(QString, start);
        QFETCH(QString, folder);
        ScratchTree tree;
        tree.Write(QStringLiteral("Organization/userinfo.xml"), "<UserInfo/>\n");
        tree.MakeDir(QStringLiteral("Organization/Picture"));
        tree.MakeDir(QStringLiteral("Language"));
        tree.MakeDir(QStringLiteral("sound/en"));
        const QString target = folder.isEmpty() ? tree.Root() : tree.Path(folder);
        // The name a rename would give it, its own so that nothing else is in its way.
        const QString newName = QFileInfo(target).fileName() + QStringLiteral("-renamed");
        const QString renamed = QFileInfo(target).absolutePath() + QLatin1Char('/') + newName;
        FileChooserRequest request;
        request.kind = FileChooserRequest::Folder;
        request.startPath = QDir::cleanPath(start.isEmpty() ? tree.Root() : tree.Path(start));
        MenuOffer renameOffer, deleteOffer;
        bool selected = false, editorOpened = false;
        RunChooser(request, [&](QFileDialog* dialog) {
            QModelIndex row = Listed(dialog, target);
            selected = row.isValid();
            if (!selected)
                return;
            renameOffer = UseContextMenu(dialog, row, "qt_rename_action");
            TypeIntoEditor(dialog, newName);
            row = Listed(dialog, target);
            if (!row.isValid())
                return;
            deleteOffer = UseContextMenu(dialog, row, "qt_delete_action");
            row = Listed(dialog, target);
            if (!row.isValid())
                return;
            QAbstractItemView* view = ShownView(dialog);
            view->setCurrentIndex(row);
            QTest::keyClick(view, Qt::Key_Delete);
            row = Listed(dialog, target);
            if (!row.isValid())
                return;
            view->setCurrentIndex(row);
            QTest::keyClick(view, Qt::Key_F2);
            editorOpened = OpenEditor(dialog) != nullptr;
            TypeIntoEditor(dialog, newName);
        });
        QVERIFY(selected);
        QVERIFY(renameOffer.shown);
        QVERIFY2(QFileInfo(target).isDir(), "the chooser renamed or deleted the folder");
        QVERIFY(!QFileInfo::exists(renamed));
        QVERIFY(QFileInfo::exists(tree.Path(QStringLiteral("Organization/userinfo.xml"))));
        QVERIFY(!renameOffer.rename);
        QVERIFY(!renameOffer.remove);
        QVERIFY(!deleteOffer.remove);
        QVERIFY(!editorOpened);
    }

    // The storage-folder chooser makes a new folder, named in place, and chooses it wherever such a
    // folder can be named: outside the tree, in a folder the operator made in it, in the tree itself.
    // In the program's own folders (the data folder and what is in it, bin) it offers no New Folder,
    // neither its button nor its menu: a folder made there could be neither named nor removed. The
    // save chooser of the exports makes and names one the same way.
    void folderChooserMakesAndNamesANewFolder_data()
    {
        QTest::addColumn<QString>("start"); // relative to the tree; "-" a folder outside it
        QTest::addColumn<bool>("offered");
        QTest::addColumn<bool>("save"); // the save chooser, else the folder chooser
        QTest::newRow("outside the tree") << "-" << true << false;
        QTest::newRow("the operator's folder in the tree") << "exports" << true << false;
        QTest::newRow("the tree") << "" << true << false;
        QTest::newRow("the data folder") << "Organization" << false << false;
        QTest::newRow("a folder in the data folder") << "Organization/Picture" << false << false;
        QTest::newRow("the program folder") << "bin" << false << false;
        QTest::newRow("save, outside the tree") << "-" << true << true;
        QTest::newRow("save, the operator's folder in the tree") << "exports" << true << true;
    }
    void folderChooserMakesAndNamesANewFolder()
    {
        QFETCH(QString, start);
        QFETCH(bool, offered);
        QFETCH(bool, save);
        ScratchTree tree;
        for (const char* folder : {"exports/old", "Organization/Picture/day1", "bin/SDK"})
            tree.MakeDir(QLatin1String(folder));
        QTemporaryDir outside;
        QVERIFY(QDir(outside.path()).mkdir(QStringLiteral("old")));
        const QString folder = start == QLatin1String("-") ? outside.path()
                               : start.isEmpty()           ? tree.Root()
                                                           : tree.Path(start);
        const QStringList before = QDir(folder).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        FileChooserRequest request;
        request.kind = save ? FileChooserRequest::SaveFile : FileChooserRequest::Folder;
        request.startPath = folder;
        const QString made = QDir(folder).filePath(QStringLiteral("Records"));
        bool buttonEnabled = true, named = false;
        MenuOffer menu;
        const QString chosen = RunChooser(request, [&](QFileDialog* dialog) {
            auto* button = dialog->findChild<QToolButton*>(QStringLiteral("newFolderButton"));
            // The dialog enables the button as it enters the folder; the chooser's judgement follows.
            const QModelIndex other = Listed(dialog, QDir(folder).filePath(before.value(0)));
            if (!offered)
                (void)QTest::qWaitFor([&] { return button && !button->isEnabled(); }, 5000);
            buttonEnabled = button && button->isEnabled();
            if (other.isValid())
                menu = UseContextMenu(dialog, other, offered ? "none" : "qt_new_folder_action");
            if (!buttonEnabled)
                return;
            button->click();
            if (!QTest::qWaitFor([&] { return OpenEditor(dialog) != nullptr; }, 5000))
                return;
            TypeIntoEditor(dialog, QStringLiteral("Records"));
            named = QTest::qWaitFor([&] { return QFileInfo(made).isDir(); }, 5000);
            if (save)
                return; // a save chooser chooses a file, in the new folder or elsewhere
            const QModelIndex row = Listed(dialog, made);
            if (!row.isValid())
                return;
            ShownView(dialog)->setCurrentIndex(row);
            static_cast<QDialog*>(dialog)->accept(); // as its Choose or Open button does
        });
        QVERIFY(menu.shown);
        QCOMPARE(buttonEnabled, offered);
        QCOMPARE(menu.newFolder, offered);
        if (offered) {
            QVERIFY(named);
            QCOMPARE(chosen, save ? QString() : made);
        } else {
            QCOMPARE(QDir(folder).entryList(QDir::Dirs | QDir::NoDotAndDotDot), before);
        }
    }

    // In Chinese the chooser of the device import says what it is for, filters and lists in Chinese:
    // its title and filter through the language file, Qt's texts through Qt's translation, the type of
    // folders and files and the dates in the Chinese locale; the chosen file lands in the path field.
    void chooserSpeaksTheLanguageInUse()
    {
        LanguageTree language(2, "Chinese");
        QCOMPARE(CInitLanguage::GetInstance()->GetLanguageName(), QStringLiteral("Chinese"));
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("sub")));
        const QString file = dir.filePath(QStringLiteral("a.xml"));
        {
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("<DeviceList/>\n");
        }
        QWidget form;
        auto* edit = new CFileLineEdit(&form);
        edit->fileMode = 2;
        edit->setText(dir.path());
        QString title, folderType, fileType, date;
        QStringList filters;
        const QLocale chinese(QLocale::Chinese, QLocale::China);
        const QString expectedDate = chinese.toString(QFileInfo(file).lastModified(), QLocale::ShortFormat);
        InChooser in([&](QFileDialog* dialog) {
            title = dialog->windowTitle();
            filters = dialog->nameFilters();
            dialog->setViewMode(QFileDialog::Detail);
            const QModelIndex sub = Listed(dialog, dir.filePath(QStringLiteral("sub")));
            const QModelIndex xml = Listed(dialog, file);
            if (!sub.isValid() || !xml.isValid())
                return;
            const QAbstractItemModel* shown = ShownView(dialog)->model();
            // The types come from the model's reading thread: read once they are there.
            (void)QTest::qWaitFor(
                [&] { return !shown->index(xml.row(), 2, xml.parent()).data().toString().isEmpty(); }, 5000);
            folderType = shown->index(sub.row(), 2, sub.parent()).data().toString();
            fileType = shown->index(xml.row(), 2, xml.parent()).data().toString();
            date = shown->index(xml.row(), 3, xml.parent()).data().toString();
            ShownView(dialog)->setCurrentIndex(xml);
            static_cast<QDialog*>(dialog)->accept(); // as its Choose or Open button does
        });
        edit->browseButton()->click();
        QCOMPARE(title, QStringLiteral("选择XML文件"));
        QCOMPARE(filters, QStringList{QStringLiteral("XML文件(*.xml)")});
        QCOMPARE(folderType, QStringLiteral("文件夹"));
        QCOMPARE(fileType, QStringLiteral("xml 文件"));
        QCOMPARE(date, expectedDate);
        QCOMPARE(edit->text(), file);
    }

    void passwordFocusSignal()
    {
        QWidget form;
        auto* other = new QLineEdit(&form);
        auto* pwd = new CPasswordlineEdit(&form);
        other->move(0, 40);
        form.show();
        QApplication::setActiveWindow(&form);
        QVERIFY(QTest::qWaitForWindowActive(&form));
        other->setFocus();
        QTRY_VERIFY(other->hasFocus());
        QSignalSpy spy(pwd, &CPasswordlineEdit::sig_focusIn);
        pwd->setFocus(Qt::TabFocusReason);
        QCOMPARE(spy.count(), 1);
        other->setFocus();
        pwd->setFocus(Qt::MouseFocusReason);
        QCOMPARE(spy.count(), 2);

        // Back from another window.
        QWidget second;
        second.show();
        QApplication::setActiveWindow(&second);
        QTRY_VERIFY(second.isActiveWindow());
        QApplication::setActiveWindow(&form);
        QTRY_COMPARE(spy.count(), 3);
    }
};

QTEST_MAIN(TstLineEdits)
#include "tst_lineedits.moc"
