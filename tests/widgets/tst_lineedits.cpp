// The search edit's filtering of a tree (typed and by the button), the file edit's chooser
// requests and results, and the password edit's focus signal.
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
#include <QTreeWidget>
#include <QtTest>

#include "CFileLineEdit.h"
#include "CPasswordlineEdit.h"
#include "CSearchEdit.h"
#include "FileChooser.h"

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
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("filter");
        QTest::newRow("wav") << 1 << true << int(FileChooserRequest::OpenFile) << "Select a wav file"
                             << "Wav File(*.wav)";
        QTest::newRow("xml ignores bin")
            << 2 << true << int(FileChooserRequest::OpenFile) << "Select a xml file"
            << "Xml File(*.xml)";
        QTest::newRow("bin") << 0 << true << int(FileChooserRequest::OpenFile) << ""
                             << "*.bin;;*.*";
        QTest::newRow("folder") << 0 << false << int(FileChooserRequest::Folder) << "Select a folder"
                                << "";
        QTest::newRow("other mode is a folder")
            << 7 << false << int(FileChooserRequest::Folder) << "Select a folder"
            << "";
    }
    void fileRequests()
    {
        QFETCH(int, mode);
        QFETCH(bool, bin);
        QFETCH(int, kind);
        QFETCH(QString, caption);
        QFETCH(QString, filter);
        const FileChooserRequest r = CFileLineEdit::RequestFor(mode, bin, QStringLiteral("/data/x"));
        QCOMPARE(int(r.kind), kind);
        QCOMPARE(r.caption, caption);
        QCOMPARE(r.filter, filter);
        QCOMPARE(r.startPath, QStringLiteral("/data/x")); // the folder chooser starts at the current path
    }

    void folderChooserWithoutPathStartsInWorkingFolder()
    {
        QCOMPARE(CFileLineEdit::RequestFor(0, false, QString()).startPath, QDir::currentPath());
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
        edit->setText(QStringLiteral("/previous/b.xml"));
        QString answer;
        FileChooserRequest asked;
        SetFileChooser([&](QWidget*, const FileChooserRequest& r) {
            asked = r;
            return answer;
        });

        answer.clear(); // cancelled
        edit->browseButton()->click();
        QCOMPARE(asked.startPath, QStringLiteral("/previous/b.xml"));
        QCOMPARE(edit->text(), QStringLiteral("/previous/b.xml"));

        answer = dir.filePath(QStringLiteral("missing.xml")); // cannot be opened: not taken
        edit->browseButton()->click();
        QCOMPARE(edit->text(), QStringLiteral("/previous/b.xml"));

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

        // The question of a delete ("Are you sure") is answered Yes.
        QTimer answer;
        connect(&answer, &QTimer::timeout, this, [] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()))
                if (QAbstractButton* yes = box->button(QMessageBox::Yes))
                    yes->click();
        });
        answer.start(20);
        // The context menu: what it offers is noted, and its Delete chosen when it can be.
        bool menuShown = false, renameOffered = true, deleteOffered = true;
        QTimer menuHand;
        connect(&menuHand, &QTimer::timeout, this, [&] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (!menu || menuShown)
                return;
            menuShown = true;
            QAction* remove = nullptr;
            for (QAction* a : menu->actions()) {
                if (a->objectName() == QLatin1String("qt_rename_action"))
                    renameOffered = a->isVisible() && a->isEnabled();
                if (a->objectName() == QLatin1String("qt_delete_action")) {
                    deleteOffered = a->isVisible() && a->isEnabled();
                    remove = a;
                }
            }
            menu->close();
            if (remove && deleteOffered)
                remove->trigger();
        });
        menuHand.start(20);
        bool looked = false, selected = false;
        QTimer look;
        connect(&look, &QTimer::timeout, this, [&] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (!dialog || looked)
                return;
            looked = true;
            QAbstractItemView* view = nullptr;
            for (const char* name : {"listView", "treeView"})
                if (auto* v = dialog->findChild<QAbstractItemView*>(QLatin1String(name)); v && v->isVisible())
                    view = v;
            auto* files = dialog->findChild<QFileSystemModel*>();
            // The folder is read on a thread of the dialog's model: the file is chosen once it is listed.
            QModelIndex row;
            selected = view && files &&
                       QTest::qWaitFor(
                           [&] {
                               row = files->index(store);
                               if (row.isValid())
                                   view->selectionModel()->select(row, QItemSelectionModel::ClearAndSelect |
                                                                           QItemSelectionModel::Rows);
                               return !view->selectionModel()->selectedRows().isEmpty();
                           },
                           5000);
            if (selected)
                emit view->customContextMenuRequested(view->visualRect(row).center());
            dialog->reject();
        });
        look.start(20);
        ChooseFile(nullptr, request);
        look.stop();
        menuHand.stop();
        answer.stop();
        QVERIFY(looked);
        QVERIFY(selected);
        QVERIFY(menuShown);
        QVERIFY2(QFile::exists(store), "the chooser deleted the file");
        QVERIFY(!deleteOffered);
        QVERIFY(!renameOffered);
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
