// The item delegates: combo-box entries and commits, the stay-time and name ranges, and which of
// the edit delegate's signals a press and release on the button or the cell gives.
#include <QComboBox>
#include <QLineEdit>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTreeView>
#include <QValidator>
#include <QtTest>

#include "CEditDelegate.h"
#include "CInitLanguage.h"
#include "CLineDelegate.h"
#include "CmbStreamDelegate.h"
#include "ComboboxDelegate.h"
#include "TimeDelegate.h"

namespace {

// Runs the editor's validator on a copy of the text, with the cursor at its end as after typing
// the last character; copies are passed because validate may change both of its arguments.
QValidator::State Check(QLineEdit* edit, const QString& text)
{
    QString t = text;
    int pos = t.size();
    return edit->validator()->validate(t, pos);
}

} // namespace

// One one-cell model and one parent widget are shared by every test function; each test overwrites
// the cell through Cell before it uses it.
class TstDelegates : public QObject {
    Q_OBJECT
    QStandardItemModel model{1, 1};
    QWidget host;
    // Writes text into the single cell as EditRole and returns that cell's index, so each call
    // replaces whatever an earlier test left there.
    QModelIndex Cell(const QString& text)
    {
        model.setData(model.index(0, 0), text, Qt::EditRole);
        return model.index(0, 0);
    }

private slots:
    void presetEntries_data()
    {
        QTest::addColumn<bool>("none");
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("first");
        // With the none entry, the list starts with the translated "EventCfg.None" and holds 129
        // entries; without it, the entries run from "1" to "128".
        QTest::newRow("with none") << true << 129 << Translate("EventCfg.None");
        QTest::newRow("without") << false << 128 << "1";
    }
    void presetEntries()
    {
        QFETCH(bool, none);
        QFETCH(int, count);
        QFETCH(QString, first);
        ComboboxDelegate d;
        d.hasNoneItem = none;
        // The editor is built with an empty style option and host as parent; it is deleted at the
        // end so the next data row starts without it.
        auto* box = qobject_cast<QComboBox*>(d.createEditor(&host, {}, Cell("1")));
        QVERIFY(box);
        QCOMPARE(box->count(), count);
        QCOMPARE(box->itemText(0), first);
        // The last entry is "128" in both rows, so the none entry is only ever put in front.
        QCOMPARE(box->itemText(count - 1), QStringLiteral("128"));
        QCOMPARE(box->iconSize(), QSize(1, 24));
        delete box;
    }

    void presetSelectAndCommit()
    {
        ComboboxDelegate d;
        auto* box = static_cast<QComboBox*>(d.createEditor(&host, {}, Cell("64")));
        d.setEditorData(box, Cell("64"));
        QCOMPARE(box->currentText(), QStringLiteral("64"));
        // Text that matches no entry leaves no current item (index -1); committing then writes an
        // empty string over the cell.
        d.setEditorData(box, Cell("Preset X"));
        QCOMPARE(box->currentIndex(), -1);
        d.setModelData(box, &model, model.index(0, 0));
        QCOMPARE(model.data(model.index(0, 0), Qt::EditRole).toString(), QString());
        delete box;
    }

    void streamCommit()
    {
        CmbStreamDelegate d;
        auto* box = static_cast<QComboBox*>(d.createEditor(&host, {}, Cell("")));
        QCOMPARE(box->count(), 2);
        // Editor data is matched by the translated text, so "Sub Stream" selects the second of the
        // two entries.
        d.setEditorData(box, Cell(Translate("EventCfg.Sub Stream")));
        QCOMPARE(box->currentIndex(), 1);
        d.setModelData(box, &model, model.index(0, 0));
        QCOMPARE(model.data(model.index(0, 0), Qt::EditRole).toString(), Translate("EventCfg.Sub Stream"));
        // A commit stores the entry's text as EditRole and a number as UserRole: the second entry
        // gives 2 and the first gives 1.
        QCOMPARE(model.data(model.index(0, 0), Qt::UserRole).toInt(), 2);
        box->setCurrentIndex(0);
        d.setModelData(box, &model, model.index(0, 0));
        QCOMPARE(model.data(model.index(0, 0), Qt::UserRole).toInt(), 1);
        delete box;
    }

    void timeValidator_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("state");
        // States are stored as int so that a single data column can hold any of the three.
        const int ok = QValidator::Acceptable, part = QValidator::Intermediate, bad = QValidator::Invalid;
        QTest::newRow("5") << "5" << ok;
        // The accepted range is 5 to 43200: "4" is Intermediate because more digits may still
        // follow, while 43201 and 50000 are Invalid, and so are a leading zero or a letter.
        QTest::newRow("4 may grow") << "4" << part;
        QTest::newRow("10") << "10" << ok;
        QTest::newRow("9999") << "9999" << ok;
        QTest::newRow("39999") << "39999" << ok;
        QTest::newRow("40005") << "40005" << ok;
        QTest::newRow("43199") << "43199" << ok;
        QTest::newRow("43200") << "43200" << ok;
        QTest::newRow("43201") << "43201" << bad;
        QTest::newRow("50000") << "50000" << bad;
        QTest::newRow("leading zero") << "05" << bad;
        QTest::newRow("letters") << "1a" << bad;
    }
    void timeValidator()
    {
        QFETCH(QString, text);
        QFETCH(int, state);
        TimeDelegate d;
        auto* edit = static_cast<QLineEdit*>(d.createEditor(&host, {}, Cell("")));
        QCOMPARE(int(Check(edit, text)), state);
        delete edit;
    }

    void timeCommit_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored");
        // Commit cases: an empty edit and "3", which is below the least value, both store "5",
        // while values in range are stored as typed.
        QTest::newRow("empty") << ""
                               << "5";
        QTest::newRow("3") << "3"
                           << "5";
        QTest::newRow("43200") << "43200"
                               << "43200";
        QTest::newRow("60") << "60"
                            << "60";
    }
    void timeCommit()
    {
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        TimeDelegate d;
        auto* edit = static_cast<QLineEdit*>(d.createEditor(&host, {}, Cell("")));
        edit->setText(typed);
        d.setModelData(edit, &model, model.index(0, 0));
        const QVariant value = model.data(model.index(0, 0), Qt::EditRole);
        // The stored value must be a QString, not a number.
        QCOMPARE(value.typeId(), QMetaType::QString);
        QCOMPARE(value.toString(), stored);
        delete edit;
    }

    void nameLimitAndEmptyCommit()
    {
        CLineDelegate d;
        auto* edit = static_cast<QLineEdit*>(d.createEditor(&host, {}, Cell("Plan")));
        // Names may have at most 16 characters; a 17th makes the text Invalid.
        QCOMPARE(Check(edit, QString(16, QLatin1Char('x'))), QValidator::Acceptable);
        QCOMPARE(Check(edit, QString(17, QLatin1Char('x'))), QValidator::Invalid);
        d.setEditorData(edit, Cell("Plan"));
        QCOMPARE(edit->text(), QStringLiteral("Plan"));
        // Committing an empty edit keeps the cell's old text "Plan" rather than blanking it; a
        // non-empty text replaces it.
        edit->clear();
        d.setModelData(edit, &model, model.index(0, 0));
        QCOMPARE(model.data(model.index(0, 0)).toString(), QStringLiteral("Plan"));
        edit->setText(QStringLiteral("Night"));
        d.setModelData(edit, &model, model.index(0, 0));
        QCOMPARE(model.data(model.index(0, 0)).toString(), QStringLiteral("Night"));
        QStyleOptionViewItem option;
        option.rect = QRect(10, 20, 200, 24);
        d.updateEditorGeometry(edit, option, model.index(0, 0));
        // The name editor is inset 30 pixels from the cell's left edge and keeps the right edge:
        // 10 + 30 = 40 and 200 − 30 = 170.
        QCOMPARE(edit->geometry(), QRect(40, 20, 170, 24));
        delete edit;
    }

    void cellEditorsCoverTheCell()
    {
        QStyleOptionViewItem option;
        option.rect = QRect(10, 20, 200, 24);
        CmbStreamDelegate stream;
        ComboboxDelegate preset;
        TimeDelegate stay;
        // Unlike CLineDelegate's inset, each of these three delegates places its editor over
        // exactly the cell's rect.
        for (QStyledItemDelegate* d : std::initializer_list<QStyledItemDelegate*>{&stream, &preset, &stay}) {
            // unique_ptr deletes each editor at the end of its turn of the loop.
            std::unique_ptr<QWidget> editor(d->createEditor(&host, option, Cell("10")));
            d->updateEditorGeometry(editor.get(), option, model.index(0, 0));
            QCOMPARE(editor->geometry(), option.rect);
        }
    }

    void editButtonRect()
    {
        // The button is 16 by 16, flush with the cell's right edge and 4 pixels below its top: 0 +
        // 200 − 16 = 184 and y 0 + 4; 10 + 100 − 16 = 94 and 30 + 4 = 34. The 25-pixel height does
        // not move it.
        QCOMPARE(CEditDelegate::ButtonRect(QRect(0, 0, 200, 24)), QRect(184, 4, 16, 16));
        QCOMPARE(CEditDelegate::ButtonRect(QRect(10, 30, 100, 25)), QRect(94, 34, 16, 16));
    }

    // Press and release at a point of the cell through the view.
    void editSignals_data()
    {
        QTest::addColumn<bool>("onButton");
        QTest::addColumn<int>("edits");
        QTest::addColumn<int>("clicks");
        QTest::newRow("button") << true << 1 << 0;
        QTest::newRow("cell text") << false << 0 << 1;
    }
    void editSignals()
    {
        QFETCH(bool, onButton);
        QFETCH(int, edits);
        QFETCH(int, clicks);
        QStandardItemModel tree;
        tree.appendRow(new QStandardItem(QStringLiteral("admin")));
        QTreeView view;
        view.setModel(&tree);
        // With mouse tracking on, the view gets the move event even though no button is held.
        view.setMouseTracking(true);
        CEditDelegate d;
        view.setItemDelegateForColumn(0, &d);
        view.resize(300, 200);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        const QRect cell = view.visualRect(tree.index(0, 0));
        // The off-button point is 20 pixels into the cell at mid-height, far to the left of the
        // 16-pixel button at the right edge.
        const QPoint at =
            onButton ? CEditDelegate::ButtonRect(cell).center() : QPoint(cell.left() + 20, cell.center().y());
        QSignalSpy edit(&d, &CEditDelegate::edit);
        QSignalSpy click(&d, &CEditDelegate::click);
        // The pointer is moved to the point first, so the press lands where the pointer already
        // is, as in a real click.
        QTest::mouseMove(view.viewport(), at);
        QTest::mousePress(view.viewport(), Qt::LeftButton, Qt::NoModifier, at);
        QTest::mouseRelease(view.viewport(), Qt::LeftButton, Qt::NoModifier, at);
        // Press and release on the button give one edit and no click; on the cell text it is the
        // other way round.
        QCOMPARE(edit.count(), edits);
        QCOMPARE(click.count(), clicks);
    }
};

QTEST_MAIN(TstDelegates)
#include "tst_delegates.moc"
