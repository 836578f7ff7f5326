// The check-box lists: the text MyListWidget writes into its combo box and the values it hands
// out, and where a press on CMultiComboBox toggles an entry instead of choosing it.
#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QtTest>

#include "CMultiComboBox.h"
#include "MyListWidget.h"

// Tests for MyListWidget, which shows its checked names in a combo box and hands out their values,
// and for CMultiComboBox, whose entries are check items toggled by index or by clicks on the
// picture column.
class TstCheckLists : public QObject {
    Q_OBJECT

    static QCheckBox* Box(MyListWidget& list, int row)
    {
        // Each row's check box is the widget set on that row's item; qobject_cast gives null if
        // that widget is not a QCheckBox, so callers rely on every row having one.
        return qobject_cast<QCheckBox*>(list.itemWidget(list.item(row)));
    }

private slots:
    void listWritesCheckedNames()
    {
        QComboBox combo;
        combo.setEditable(true);
        // Names and values are passed as parallel lists; each row's value is expected under
        // Qt::UserRole + 1 of its item.
        MyListWidget list(nullptr, {"A", "B", "C"}, {10, 20, 30}, &combo);
        QCOMPARE(list.count(), 3);
        QCOMPARE(list.item(1)->data(Qt::UserRole + 1).toInt(), 20);
        QList<QVariant> values;
        list.getSelectedValues(values);
        QVERIFY(values.isEmpty());

        // C is checked before A, yet the text is "A,C,": names follow row order, not click order,
        // and each one ends with a comma.
        Box(list, 2)->setChecked(true);
        Box(list, 0)->setChecked(true);
        QCOMPARE(combo.currentText(), QStringLiteral("A,C,"));
        list.getSelectedValues(values);
        QCOMPARE(values, (QList<QVariant>{10, 30}));

        // Once every box is unchecked the combo text is empty, with no comma left behind.
        Box(list, 0)->setChecked(false);
        Box(list, 2)->setChecked(false);
        QCOMPARE(combo.currentText(), QString());
    }

    void listWithFewerValues()
    {
        QComboBox combo;
        combo.setEditable(true);
        // Two names but only one value, so the second row has no value to hand out.
        MyListWidget list(nullptr, {"A", "B"}, {1}, &combo);
        Box(list, 1)->setChecked(true);
        QList<QVariant> values;
        list.getSelectedValues(values);
        QCOMPARE(values.size(), 1);
        // A checked row past the end of the values still yields an entry, an invalid QVariant, so
        // there is one slot per checked row.
        QVERIFY(!values[0].isValid());
    }

    void comboToggle()
    {
        CMultiComboBox combo;
        combo.addCheckItem(QStringLiteral("Mon"), false);
        combo.addCheckItem(QStringLiteral("Tue"), true);
        QVERIFY(!combo.isItemChecked(0));
        QVERIFY(combo.isItemChecked(1));
        combo.toggleItem(1);
        QVERIFY(!combo.isItemChecked(1));
        // An index past the two entries must be ignored; the test passes as long as this does not
        // crash.
        combo.toggleItem(5); // ignored
    }

    void pressOnPictureTogglesWithoutOpening()
    {
        CMultiComboBox combo;
        combo.addCheckItem(QStringLiteral("Mon"), false);
        combo.addCheckItem(QStringLiteral("Tue"), false);
        combo.resize(150, 26);
        combo.show();
        QVERIFY(QTest::qWaitForWindowExposed(&combo));
        // An x equal to the icon width lies in the picture column at the left, so this click
        // toggles entry 0 and leaves the list closed.
        QTest::mouseClick(&combo, Qt::LeftButton, Qt::NoModifier, QPoint(combo.iconSize().width(), 13));
        QVERIFY(combo.isItemChecked(0));
        QVERIFY(!combo.view()->isVisible());

        // x 100 is past the picture column, so this click opens the list and leaves entry 0 as it
        // was.
        QTest::mouseClick(&combo, Qt::LeftButton, Qt::NoModifier, QPoint(100, 13));
        QTRY_VERIFY(combo.view()->isVisible());
        QVERIFY(combo.isItemChecked(0));
        combo.hidePopup();
    }

    // With the list open, closing it while the pointer is in the picture column toggles the list's
    // current row and keeps the list open; elsewhere it closes.
    void openListStaysOpenInPictureColumn()
    {
        CMultiComboBox combo;
        combo.addCheckItem(QStringLiteral("Mon"), false);
        combo.addCheckItem(QStringLiteral("Tue"), false);
        combo.resize(150, 26);
        combo.move(100, 100);
        combo.show();
        QVERIFY(QTest::qWaitForWindowExposed(&combo));
        combo.showPopup();
        QTRY_VERIFY(combo.view()->isVisible());
        combo.view()->setCurrentIndex(combo.model()->index(1, 0));
        // The pointer is moved with QCursor::setPos because hidePopup goes by the real pointer
        // position; x 2 lies in the picture column.
        QCursor::setPos(combo.mapToGlobal(QPoint(2, 13)));
        combo.hidePopup();
        QVERIFY(combo.isItemChecked(1));
        QVERIFY(combo.view()->isVisible());
        // x 100 is outside the picture column, so this hidePopup really closes the list and row 1
        // keeps its check.
        QCursor::setPos(combo.mapToGlobal(QPoint(100, 13)));
        combo.hidePopup();
        QVERIFY(combo.isItemChecked(1));
        // QTRY_VERIFY keeps checking until the list reports hidden or the timeout runs out.
        QTRY_VERIFY(!combo.view()->isVisible());
    }
};

QTEST_MAIN(TstCheckLists)
#include "tst_checklists.moc"
