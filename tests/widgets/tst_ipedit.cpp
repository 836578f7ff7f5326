// The IPv4 address editor: which octet texts its validator takes, when the cursor moves on, the
// lone "0" that a digit replaces, and the per-octet and whole-address accessors.
#include <QApplication>
#include <QRegularExpressionValidator>
#include <QtTest>

#include "CIPLineEdit.h"
#include "COneIPLineEdit.h"

// Each slot builds its own editor. Octets returns the four octet children in findChildren order,
// and the tests use index 0 to 3 as octet position, so they depend on that order following the
// octets' left-to-right placement.
class TstIpEdit : public QObject {
    Q_OBJECT

    QList<COneIPLineEdit*> Octets(CIPLineEdit& edit) { return edit.findChildren<COneIPLineEdit*>(); }

    // A shown, active editor whose octet 0 has the focus.
    void Activate(CIPLineEdit& edit)
    {
        // The size gives room for all four octets, and showing the editor is needed before it can
        // take focus or key events.
        edit.resize(160, 26);
        edit.show();
        // hasFocus stays false in a window that is not active, so the wait must succeed before any
        // focus check can pass.
        QApplication::setActiveWindow(&edit);
        QVERIFY(QTest::qWaitForWindowActive(&edit));
        // The editor passes its focus on to octet 0. TabFocusReason matters because
        // tabIntoEditorSelectsOctet0 expects this way in to select the octet's text.
        edit.setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(Octets(edit)[0]->hasFocus());
    }

private slots:
    // Accepted rows are one to three digits up to 255. A leading zero is taken in two digits
    // ("00", "09") but not in three ("000", "009"). Rejected rows go past 255, have four digits,
    // carry a sign or hold a letter; each row is named by its text.
    void validator_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("acceptable");
        for (const char* ok : {"0", "9", "00", "09", "10", "99", "100", "199", "200", "249", "250", "255"})
            QTest::newRow(ok) << QString::fromLatin1(ok) << true;
        for (const char* bad : {"256", "260", "300", "999", "000", "009", "1000", "-1", "a"})
            QTest::newRow(bad) << QString::fromLatin1(bad) << false;
    }
    void validator()
    {
        QFETCH(QString, text);
        QFETCH(bool, acceptable);
        COneIPLineEdit octet;
        // With the length capped at 3, "1000" is still given to validate here, so that row tests
        // the validator itself.
        QCOMPARE(octet.maxLength(), 3);
        int pos = 0;
        // validate takes its text and position by non-const reference and may change them, so a
        // copy is passed.
        QString t = text;
        // Only Acceptable counts as taken; any Intermediate result counts as refused.
        QCOMPARE(octet.validator()->validate(t, pos) == QValidator::Acceptable, acceptable);
    }

    // An octet is full when no further digit keeps it at 255 or below. "25" can still become 250
    // to 255, but "26" would give at least 260 and "35" at least 350. "19" can become 190 to 199,
    // and three digits are always full.
    void octetFull_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("full");
        QTest::newRow("empty") << "" << false;
        QTest::newRow("one digit") << "9" << false;
        QTest::newRow("19 can grow") << "19" << false;
        QTest::newRow("25 can grow") << "25" << false;
        QTest::newRow("26 cannot") << "26" << true;
        QTest::newRow("35 cannot") << "35" << true;
        QTest::newRow("three") << "192" << true;
    }
    void octetFull()
    {
        QFETCH(QString, text);
        QFETCH(bool, full);
        QCOMPARE(CIPLineEdit::IsOctetFull(text), full);
    }

    // Typed digits in octet 0: where the focus is afterwards and what octet 0 holds.
    void typing_data()
    {
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QString>("octet0");
        QTest::addColumn<int>("focused");
        QTest::newRow("192 moves on") << "192"
                                      << "192" << 1;
        QTest::newRow("35 moves on") << "35"
                                     << "35" << 1;
        QTest::newRow("25 stays") << "25"
                                  << "25" << 0;
        QTest::newRow("26 moves on") << "26"
                                     << "26" << 1;
        // The validator refuses "256", so the 6 is dropped. The octet keeps "25", which is not
        // full, so the focus stays on octet 0.
        QTest::newRow("256 refused at the 6") << "256"
                                              << "25" << 0;
        QTest::newRow("1 stays") << "1"
                                 << "1" << 0;
    }
    void typing()
    {
        QFETCH(QString, keys);
        QFETCH(QString, octet0);
        QFETCH(int, focused);
        CIPLineEdit edit;
        Activate(edit);
        QTest::keyClicks(Octets(edit)[0], keys);
        QCOMPARE(Octets(edit)[0]->text(), octet0);
        // QTRY waits because the move to the next octet may land only after pending events are
        // processed.
        QTRY_VERIFY(Octets(edit)[focused]->hasFocus());
    }

    void nextOctetIsSelectedWhenReached()
    {
        CIPLineEdit edit;
        // The value is set before typing so the test can check that reaching octet 1 selects all
        // of its text, letting the next digit replace it.
        edit.setOctet(77, 1);
        Activate(edit);
        QTest::keyClicks(Octets(edit)[0], QStringLiteral("192"));
        QTRY_VERIFY(Octets(edit)[1]->hasFocus());
        QCOMPARE(Octets(edit)[1]->selectedText(), QStringLiteral("77"));
    }

    void tabIntoEditorSelectsOctet0()
    {
        CIPLineEdit edit;
        edit.setOctet(10, 0);
        Activate(edit);
        QCOMPARE(Octets(edit)[0]->selectedText(), QStringLiteral("10"));
    }

    void lastOctetNeverMovesOn()
    {
        CIPLineEdit edit;
        Activate(edit);
        // 254 fills octet 3, but there is no octet after it, so the focus must stay there.
        Octets(edit)[3]->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(Octets(edit)[3]->hasFocus());
        QTest::keyClicks(Octets(edit)[3], QStringLiteral("254"));
        QCOMPARE(Octets(edit)[3]->text(), QStringLiteral("254"));
        QVERIFY(Octets(edit)[3]->hasFocus());
    }

    void digitReplacesLoneZero()
    {
        CIPLineEdit edit;
        edit.setOctet(0, 0);
        Activate(edit);
        // Deselecting and putting the cursor at the end without selecting makes sure the 7 would
        // otherwise be appended as "07". Getting "7" shows the editor's own rule replaced the lone
        // zero.
        Octets(edit)[0]->deselect();
        Octets(edit)[0]->end(false);
        QTest::keyClick(Octets(edit)[0], Qt::Key_7, Qt::NoModifier);
        QCOMPARE(Octets(edit)[0]->text(), QStringLiteral("7"));
    }

    // Keys that type nothing leave a lone "0" in place, and their release in a full octet does not
    // send the cursor on.
    void otherKeysKeepZeroAndCursor()
    {
        CIPLineEdit edit;
        edit.setOctet(0, 0);
        // Octet 1 holds "192", a full octet, so a Left press there checks that key releases in a
        // full octet do not move the focus on.
        edit.setOctet(192, 1);
        Activate(edit);
        QTest::keyClick(Octets(edit)[0], Qt::Key_Left);
        QTest::keyClick(Octets(edit)[0], Qt::Key_Right);
        QCOMPARE(Octets(edit)[0]->text(), QStringLiteral("0"));
        Octets(edit)[1]->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(Octets(edit)[1]->hasFocus());
        QTest::keyClick(Octets(edit)[1], Qt::Key_Left);
        QVERIFY(Octets(edit)[1]->hasFocus());
    }

    // Shift+Tab from octet 0 leaves the editor for the widget before it, Tab from octet 3 for the one
    // after it.
    void tabChainLeadsOut()
    {
        QWidget form;
        auto* before = new QLineEdit(&form);
        // The widgets are made in the order before, editor, after, and that order gives the
        // default tab chain through them. The moves keep them from overlapping.
        auto* edit = new CIPLineEdit(&form);
        auto* after = new QLineEdit(&form);
        edit->move(0, 30);
        after->move(0, 60);
        form.show();
        QApplication::setActiveWindow(&form);
        QVERIFY(QTest::qWaitForWindowActive(&form));
        before->setFocus(Qt::TabFocusReason);
        QTest::keyClick(before, Qt::Key_Tab);
        QTRY_VERIFY(Octets(*edit)[0]->hasFocus());
        QTest::keyClick(Octets(*edit)[0], Qt::Key_Backtab, Qt::ShiftModifier);
        QTRY_VERIFY(before->hasFocus());
        Octets(*edit)[3]->setFocus(Qt::TabFocusReason);
        QTest::keyClick(Octets(*edit)[3], Qt::Key_Tab);
        QTRY_VERIFY(after->hasFocus());
    }

    void accessors()
    {
        CIPLineEdit edit;
        // Index 4 is past the last octet, and values outside 0 to 255 are refused. A refused call
        // leaves the octet empty, as the next check on octet 0 shows.
        QVERIFY(!edit.setOctet(300, 4));
        QVERIFY(!edit.setOctet(300, 0)); // not an octet value
        QVERIFY(!edit.setOctet(-1, 0));
        QCOMPARE(Octets(edit)[0]->text(), QString());
        QVERIFY(edit.setOctet(0, 2));
        QCOMPARE(Octets(edit)[2]->text(), QStringLiteral("0"));
        // getOctet gives -1 for an index outside 0 to 3, but 0 for an empty octet, so an empty
        // octet and a set "0" read the same.
        QCOMPARE(edit.getOctet(-1), qint64(-1));
        QCOMPARE(edit.getOctet(4), qint64(-1));
        QCOMPARE(edit.getOctet(1), qint64(0)); // empty
        QVERIFY(edit.setOctet(192, 0));
        QVERIFY(edit.setOctet(168, 1));
        Octets(edit)[2]->clear();
        QVERIFY(edit.setOctet(1, 3));
        // getIPText joins the four texts with dots and leaves an empty octet as nothing between
        // them: 192, 168, empty and 1 give "192.168..1".
        QCOMPARE(edit.getIPText(), QStringLiteral("192.168..1"));
        QVERIFY(edit.hasEmptyOctet());
        QVERIFY(edit.setOctet(5, 2));
        QCOMPARE(edit.getIPText(), QStringLiteral("192.168.5.1"));
        QVERIFY(!edit.hasEmptyOctet());
        QCOMPARE(edit.getOctet(0), qint64(192));
        QVERIFY(edit.text().isEmpty()); // the frame keeps no text of its own
    }

    void octetGeometry()
    {
        CIPLineEdit edit;
        edit.resize(125, 24);
        edit.show();
        QVERIFY(QTest::qWaitForWindowExposed(&edit));
        // The 5 pixels taken from 125 are a 1-pixel border on each side and 3 one-pixel gaps. That
        // leaves cw = 120 / 4 = 30, so the octets start at x = 1, 32, 63 and 94, and each is 22
        // high inside the 24.
        const int cw = (125 - 5) / 4;
        for (int i = 0; i < 4; ++i)
            QTRY_COMPARE(Octets(edit)[i]->geometry(), QRect(cw * i + i + 1, 1, cw, 22));
    }
};

// QTEST_MAIN makes the QApplication that every widget in these tests needs.
QTEST_MAIN(TstIpEdit)
#include "tst_ipedit.moc"
