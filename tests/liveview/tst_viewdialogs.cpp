// The group name dialog, the save-view dialog with the save step, and the view tree: what each
// accepts and refuses, what reaches the view store and the main window, and how the trees follow.
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

#include "CDataManager.h"
#include "CDeviceTreeWidget.h"
#include "CInitLanguage.h"
#include "CPlayWndInfo.h"
#include "CSaveViewDialog.h"
#include "CVideoGroupAddDialog.h"
#include "CViewTreeWidget.h"
#include "DataNotifier.h"
#include "ModalDriver.h"
#include "ViewsFakes.h"

namespace {

// Expected texts are built from the same language keys the dialogs use, so each comparison holds
// whichever language the singleton has loaded.
QString Tr(const QString& key)
{
    return CInitLanguage::GetInstance()->Translate(key);
}

// Looks a button up by object name; findChild gives null when no child has that name, so a missing
// name fails at the first use of the result.
QPushButton* Button(QWidget* dialog, const char* name)
{
    return dialog->findChild<QPushButton*>(QString::fromLatin1(name));
}

// The dialogs share the object name "labHint" for their one hint line, so the same lookup serves
// the group dialog and the save-view dialog.
QLabel* Hint(QWidget* dialog)
{
    return dialog->findChild<QLabel*>(QStringLiteral("labHint"));
}

// The hint line's text while it is shown, else empty.
QString ShownHint(QWidget* dialog)
{
    QLabel* hint = Hint(dialog);
    // isVisibleTo(dialog) asks whether the label would show with the dialog shown, so a hidden
    // label that still holds an old message reads as empty, and the "no hint" rows can compare
    // against QString().
    return hint->isVisibleTo(dialog) ? hint->text() : QString();
}

// The store fills an id-to-name map; QMap iterates in key order compared as text, so names come
// back ordered by their ids as strings, not by creation.
QStringList GroupNames()
{
    QMap<QString, QString> groups;
    XMLViewInfo::GetViewGroups(groups);
    return groups.values();
}

// QMap::key returns the first key holding that value, or an empty QString when no group has the
// name, so callers get an empty id for a missing group.
QString GroupId(const QString& name)
{
    QMap<QString, QString> groups;
    XMLViewInfo::GetViewGroups(groups);
    return groups.key(name);
}

// Same lookup over one group's views; an empty result is how the tests check that a view is gone,
// and with two equal names either id may come back.
QString ViewId(const QString& group, const QString& name)
{
    QMap<QString, QString> views;
    XMLViewInfo::GetViewsOfGroup(views, group);
    return views.key(name);
}

// Builds a view holding one window, number 3 on channel 1 of devId, with screen "9" unless given;
// the double-click tests rely on window 3 and on the screen value becoming the split.
VIEW_INFO OneWindowView(const QString& group, const QString& name, int devId, const char* screen = "9")
{
    VIEW_INFO v;
    v.Groudid = group;
    v.Name = name;
    v.ScreenNumber = QString::fromLatin1(screen);
    VIEW_WND_INFO w;
    w.WndNo = QStringLiteral("3");
    w.RealPlayType = QStringLiteral("2");
    w.DevID = QString::number(devId);
    w.ChannelNo = QStringLiteral("1");
    w.PlayStatus = QStringLiteral("1");
    w.ShowType = QStringLiteral("0");
    w.NerverFocus = QStringLiteral("0");
    v.wnds << w;
    return v;
}

// Texts of a tree: "group" and "group/view" in tree order.
QStringList TreeTexts(const CViewTreeWidget& tree)
{
    // Views appear prefixed by their group, so one flat list compares both levels and their order
    // at once.
    QStringList out;
    QTreeWidget* t = tree.Tree();
    for (int i = 0; i < t->topLevelItemCount(); ++i) {
        QTreeWidgetItem* g = t->topLevelItem(i);
        out << g->text(0);
        // Only one level of children is walked; the view tree shows groups with views directly
        // under them.
        for (int j = 0; j < g->childCount(); ++j)
            out << g->text(0) + QLatin1Char('/') + g->child(j)->text(0);
    }
    return out;
}

QTreeWidgetItem* FindItem(const CViewTreeWidget& tree, const QString& text)
{
    // MatchRecursive also searches views under groups, and the first match in tree order wins, so
    // the tests keep group and view names distinct.
    const auto found = tree.Tree()->findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
    return found.isEmpty() ? nullptr : found.first();
}

} // namespace

// Each test function, and each data row, runs on a fresh ViewsData and ViewFrame, because QtTest
// calls init before and cleanup after every run, so groups and ids added in one test never reach
// the next.
class TstViewDialogs : public QObject {
    Q_OBJECT
    std::unique_ptr<ViewsData> data;
    // The frame stands in for the main window: tests read what reached it through OrgNames,
    // Edited, Titles and ReconnectStarts, and set what it answers through main.addResult.
    std::unique_ptr<ViewFrame> frame;

private slots:
    void init()
    {
        data = std::make_unique<ViewsData>();
        frame = std::make_unique<ViewFrame>();
        // Every test starts from this one-entry rights map; restoreSkipsChannelsWithoutTheRight
        // replaces it with per-channel entries.
        CAppContext::GetInstance()->mapChannelRight = {{QStringLiteral("admin"), QStringLiteral("admin")}};
    }
    void cleanup()
    {
        // Released in the reverse order of init.
        frame.reset();
        data.reset();
    }

    // ---- Group name dialog --------------------------------------------------------------------

    // Each row runs one dialog on a store holding the view group "Lobby" and the views "Doors" and
    // "Yard"; rename rows rename the group "Lobby" (kind 1) or the view "Yard" (kind 2).
    void groupDialog_data()
    {
        // kind 0 is an organisation group, 1 a view group and 2 a view; frameAnswer is what the
        // frame returns for an organisation add, fieldAfter the line edit's text after the click,
        // and reloads the count of sig_updateView.
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("rename");
        QTest::addColumn<QString>("input");
        QTest::addColumn<bool>("saveAndContinue");
        QTest::addColumn<int>("frameAnswer");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QString>("hint");
        QTest::addColumn<QString>("fieldAfter");
        QTest::addColumn<int>("reloads");

        // Hints are listed as language keys and translated in the test, so the rows stay the same
        // in every language.
        const QString empty = QStringLiteral("LiveView.Place input a Groud Name.");
        const QString existed = QStringLiteral("LiveView.Groud name existed.");
        // A new view group is accepted, the field keeps its text as the dialog closes, and one
        // reload signal goes out.
        QTest::newRow("view group added") << 1 << false << "Hall" << false << 0 << true << ""
                                          << "Hall" << 1;
        QTest::newRow("empty name") << 1 << false << "" << false << 0 << false << empty << "" << 0;
        QTest::newRow("empty group name when renaming")
            << 1 << true << "" << false << 0 << false << empty << "" << 0;
        QTest::newRow("empty view name when renaming")
            << 2 << true << "" << false << 0 << false << "LiveView.Please input a view name!"
            << "" << 0;
        QTest::newRow("existing view group")
            << 1 << false << "Lobby" << false << 0 << false << existed << "Lobby" << 0;
        // With Save and Continue a refused duplicate still empties the field, unlike the same
        // refusal through OK in the row above.
        QTest::newRow("existing view group, save and continue")
            << 1 << false << "Lobby" << true << 0 << false << existed << "" << 0;
        // Names are not trimmed: three blanks count as a new name and are stored as typed.
        QTest::newRow("blanks are a name") << 1 << false << "   " << false << 0 << true << ""
                                           << "   " << 1;
        // The duplicate check is case-sensitive: "lobby" is taken as different from "Lobby".
        QTest::newRow("names differ in case") << 1 << false << "lobby" << false << 0 << true << ""
                                              << "lobby" << 1;
        // An organisation group goes to the frame rather than the view store, so no reload signal
        // is sent.
        QTest::newRow("organisation group added") << 0 << false << "Gate" << false << 0 << true << ""
                                                  << "Gate" << 0;
        // A frameAnswer of -1 makes the frame refuse; the dialog then shows the "existed" hint,
        // stays open and keeps the text.
        QTest::newRow("organisation group refused stays open")
            << 0 << false << "Gate" << false << -1 << false << existed << "Gate" << 0;
        // Kind 2 without rename mode adds nothing and shows no hint.
        QTest::newRow("views are never added here") << 2 << false << "View" << false << 0 << false << ""
                                                    << "View" << 0;
        QTest::newRow("view group renamed") << 1 << true << "Foyer" << false << 0 << true << ""
                                            << "Foyer" << 1;
        // A view rename is accepted even when another view in the group already has the name.
        QTest::newRow("view renamed to another view's name")
            << 2 << true << "Doors" << false << 0 << true << ""
            << "Doors" << 1;
    }
    void groupDialog()
    {
        QFETCH(int, kind);
        QFETCH(bool, rename);
        QFETCH(QString, input);
        QFETCH(bool, saveAndContinue);
        QFETCH(int, frameAnswer);
        QFETCH(bool, accepted);
        QFETCH(QString, hint);
        QFETCH(QString, fieldAfter);
        QFETCH(int, reloads);

        // Every row starts from the same store, rebuilt by init: one group and two one-window
        // views.
        QCOMPARE(XMLViewInfo::AddViewGroup(QStringLiteral("Lobby")), 0);
        const QString lobby = GroupId(QStringLiteral("Lobby"));
        QCOMPARE(XMLViewInfo::AddView(OneWindowView(lobby, QStringLiteral("Doors"), 1)), 0);
        QCOMPARE(XMLViewInfo::AddView(OneWindowView(lobby, QStringLiteral("Yard"), 1)), 0);
        // The answer must be set before the click, since the organisation add asks the frame
        // during the click.
        frame->main.addResult = frameAnswer;

        CVideoGroupAddDialog dialog;
        dialog.SetGroupKind(kind);
        if (rename) {
            dialog.SetRenameMode();
            // Ids are stored as strings but m_nID is an int; a group rename targets Lobby and a
            // view rename targets Yard.
            dialog.m_nID = (kind == 1 ? lobby : ViewId(lobby, QStringLiteral("Yard"))).toInt();
        }
        // The spies are attached before the click, so they count only what that click emits.
        QSignalSpy updates(&dialog, &CVideoGroupAddDialog::sig_updateView);
        QSignalSpy done(&dialog, &QDialog::accepted);
        dialog.show();
        dialog.findChild<QLineEdit*>(QStringLiteral("lineGroudName"))->setText(input);
        Button(&dialog, saveAndContinue ? "btnSaveContinue" : "btnOk")->click();

        QCOMPARE(done.count(), accepted ? 1 : 0);
        // An accepted dialog closes, and a refused one stays visible for another try.
        QCOMPARE(dialog.isVisible(), !accepted);
        QCOMPARE(ShownHint(&dialog), hint.isEmpty() ? QString() : Tr(hint));
        QCOMPARE(dialog.findChild<QLineEdit*>(QStringLiteral("lineGroudName"))->text(), fieldAfter);
        QCOMPARE(updates.count(), reloads);
        // For organisation rows exactly one name reaches the frame, including the row where the
        // frame refuses it.
        if (kind == 0 && !input.isEmpty())
            QCOMPARE(frame->OrgNames(), QStringList{input});
        // A refused row must leave the store as it was: only Lobby as a group and Yard still
        // present.
        if (!accepted) {
            QCOMPARE(GroupNames(), QStringList{"Lobby"});
            QVERIFY(!ViewId(lobby, QStringLiteral("Yard")).isEmpty());
        } else if (kind == 1 && rename) {
            // Renaming replaces the only group's name instead of adding a second group.
            QCOMPARE(GroupNames(), QStringList{input});
        } else if (kind == 1) {
            // Lobby comes first because GroupNames follows id order as text, and Lobby was created
            // before the new group.
            QCOMPARE(GroupNames(), (QStringList{"Lobby", input}));
        } else if (kind == 2) {
            // A view rename moves Yard's entry to the new name; with "Doors" two views now share a
            // name and either id satisfies the first check.
            QVERIFY(!ViewId(lobby, input).isEmpty() && ViewId(lobby, QStringLiteral("Yard")).isEmpty());
        }
    }

    // Save and Continue with three new names adds three groups; every view tree follows each one.
    void saveAndContinueAddsOneGroupPerName()
    {
        // The tree is built while the store is empty, so each new group can only appear in it
        // through the notifier.
        CViewTreeWidget tree(0);
        CVideoGroupAddDialog dialog;
        dialog.SetGroupKind(1);
        // This connection carries each add to DataNotifier, and every view tree listens there;
        // without it the tree would not change.
        connect(&dialog, &CVideoGroupAddDialog::sig_updateView, DataNotifier::Instance(),
                &DataNotifier::ViewsChanged);
        dialog.show();
        auto* line = dialog.findChild<QLineEdit*>(QStringLiteral("lineGroudName"));
        for (const char* name : {"North", "South", "West"}) {
            line->setText(QString::fromLatin1(name));
            Button(&dialog, "btnSaveContinue")->click();
            // After each save the field is emptied and the dialog stays open for the next name.
            QVERIFY(line->text().isEmpty());
            QVERIFY(dialog.isVisible());
            QVERIFY(FindItem(tree, QString::fromLatin1(name)));
        }
        // Exactly three groups: no click adds twice and none is lost.
        QCOMPARE(GroupNames().size(), 3);
    }

    // The title and the OK button fit what the dialog does, for each menu entry that opens it: an add
    // is titled "Add Group" and adds; a rename is titled as its entry ("Edit Group", "Edit View") and
    // its button renames, whichever of kind and mode the caller sets first.
    void titleAndButtonFitTheAction_data()
    {
        // modeFirst sets rename mode before the kind, to check that the title and button come out
        // the same in either call order.
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("rename");
        QTest::addColumn<bool>("modeFirst");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("ok");
        QTest::newRow("device tree, add group") << 0 << false << false << "LiveView.Add Group"
                                                << "LiveView.Add";
        QTest::newRow("view tree, new group") << 1 << false << false << "LiveView.Add Group"
                                              << "LiveView.Add";
        QTest::newRow("device tree, edit group") << 0 << true << false << "LiveView.Edit Group"
                                                 << "LiveView.Rename";
        QTest::newRow("view tree, edit group") << 1 << true << false << "LiveView.Edit Group"
                                               << "LiveView.Rename";
        QTest::newRow("view tree, edit view") << 2 << true << false << "LiveView.Edit View"
                                              << "LiveView.Rename";
        QTest::newRow("edit view, mode set first") << 2 << true << true << "LiveView.Edit View"
                                                   << "LiveView.Rename";
    }
    void titleAndButtonFitTheAction()
    {
        QFETCH(int, kind);
        QFETCH(bool, rename);
        QFETCH(bool, modeFirst);
        QFETCH(QString, title);
        QFETCH(QString, ok);
        CVideoGroupAddDialog dialog;
        // SetRenameMode and SetGroupKind can come in either order; the result must not depend on
        // which runs last.
        if (rename && modeFirst)
            dialog.SetRenameMode();
        dialog.SetGroupKind(kind);
        if (rename && !modeFirst)
            dialog.SetRenameMode();
        dialog.show();
        // Keys are passed as char pointers, so the QString is converted with qPrintable before
        // translation.
        QCOMPARE(dialog.findChild<QLabel*>(QStringLiteral("labtitle"))->text(), Translate(qPrintable(title)));
        QCOMPARE(Button(&dialog, "btnOk")->text(), Translate(qPrintable(ok)));
        // Save and Continue is offered only for adds; a rename hides it.
        QCOMPARE(Button(&dialog, "btnSaveContinue")->isVisible(), !rename);
    }

    // A rename opened without a name to edit starts with an empty field and no hint, while OK
    // stays shown.
    void renameModeLooksLikeARename()
    {
        CVideoGroupAddDialog dialog;
        dialog.SetGroupKind(1);
        dialog.SetRenameMode();
        dialog.show();
        QVERIFY(!Button(&dialog, "btnSaveContinue")->isVisible());
        QVERIFY(Button(&dialog, "btnOk")->isVisible());
        QVERIFY(dialog.findChild<QLineEdit*>(QStringLiteral("lineGroudName"))->text().isEmpty());
        QVERIFY(!Hint(&dialog)->isVisible());
    }

    // An organisation group's name has 63 bytes of room: a longer one is cut before the character
    // that would not fit whole.
    void organisationNamesAreCutAtACharacter_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("stored");
        const QString e = QString::fromUtf8("\xc3\xa9");        // two bytes
        const QString euro = QString::fromUtf8("\xe2\x82\xac"); // three bytes
        // Traces: 63 ASCII letters are 63 bytes and fit; 70 are cut to 63; 40 é are 80 bytes, and
        // 31 é make 62 bytes because a 32nd would need 64; 62 letters plus € need 65 bytes, and
        // the € would straddle byte 63, so it is dropped whole.
        QTest::newRow("fits") << QString(63, QLatin1Char('a')) << QString(63, QLatin1Char('a'));
        QTest::newRow("ascii cut") << QString(70, QLatin1Char('a')) << QString(63, QLatin1Char('a'));
        QTest::newRow("two-byte characters") << e.repeated(40) << e.repeated(31);
        QTest::newRow("a character across the end")
            << QString(62, QLatin1Char('a')) + euro << QString(62, QLatin1Char('a'));
    }
    void organisationNamesAreCutAtACharacter()
    {
        QFETCH(QString, input);
        QFETCH(QString, stored);
        // No kind is set and the dialog is never shown: AddStep is called directly and, with the
        // default kind, sends the name to the frame as an organisation group.
        CVideoGroupAddDialog dialog;
        dialog.findChild<QLineEdit*>(QStringLiteral("lineGroudName"))->setText(input);
        QVERIFY(dialog.AddStep());
        QCOMPARE(frame->OrgNames(), QStringList{stored});
        // Checks the byte limit on what was stored, independent of the expected string.
        QVERIFY(frame->OrgNames()[0].toUtf8().size() <= 63);
    }

    void renamingAnOrganisationGroup()
    {
        // A parent id of 0 puts the organisation at the top level; "Gate" fits the fixed char
        // array with room to spare.
        ORG_INFO org;
        org.nParentID = 0;
        std::strcpy(org.szOrgName, "Gate");
        const int id = CDataManager::GetInstance()->AddOrg(&org);
        QVERIFY(id > 0);

        CVideoGroupAddDialog dialog;
        // With no kind set, the rename targets an organisation by m_nID.
        dialog.SetRenameMode();
        dialog.m_nID = id;
        dialog.show();
        dialog.findChild<QLineEdit*>(QStringLiteral("lineGroudName"))->setText(QStringLiteral("Front gate"));
        Button(&dialog, "btnOk")->click();
        // The frame records an edit as the id, a space and the new name, one entry per edit it was
        // asked to make.
        QCOMPARE(frame->Edited(), QStringList{QStringLiteral("%1 Front gate").arg(id)});
        QVERIFY(!dialog.isVisible());

        // A group that no longer exists: nothing is asked of the main window, the dialog stays.
        CVideoGroupAddDialog gone;
        gone.SetRenameMode();
        // In this fresh data no organisation has this id, so the dialog finds nothing to rename.
        gone.m_nID = id + 50;
        gone.show();
        gone.findChild<QLineEdit*>(QStringLiteral("lineGroudName"))->setText(QStringLiteral("X"));
        Button(&gone, "btnOk")->click();
        // The count is still one: the failed rename asked nothing of the frame.
        QCOMPARE(frame->Edited().size(), 1);
        QVERIFY(gone.isVisible());
    }

    // ---- Save-view dialog -------------------------------------------------------------------

    // Without any view group a view cannot be saved: the hint says so from the start and OK stays.
    void noGroupNoSave()
    {
        // A fresh store has no view group, so the hint is shown as soon as the dialog opens.
        CSaveViewDialog dialog;
        dialog.show();
        QCOMPARE(ShownHint(&dialog), Translate("LiveView.Please create a view group!"));
        dialog.findChild<QLineEdit*>(QStringLiteral("lineName"))->setText(QStringLiteral("Doors"));
        QSignalSpy done(&dialog, &QDialog::accepted);
        Button(&dialog, "btnOk")->click();
        QCOMPARE(done.count(), 0);
        QVERIFY(dialog.isVisible());
        // m_strName is filled only on a successful save, so a caller reading it after a refusal
        // sees it empty.
        QVERIFY(dialog.m_strName.isEmpty());
    }

    void saveDialogNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("hint");
        QTest::newRow("empty") << ""
                               << "LiveView.Please input a view name!";
        QTest::newRow("used in another group") << "Doors"
                                               << "LiveView.View name existed.";
        // As with groups, view names are compared exactly and not trimmed: "doors" and two blanks
        // are both accepted.
        QTest::newRow("differs in case") << "doors"
                                         << "";
        QTest::newRow("blanks") << "  "
                                << "";
    }
    void saveDialogNames()
    {
        QFETCH(QString, name);
        QFETCH(QString, hint);
        // "Doors" lives in group A while B is chosen below, so the "existed" row shows that names
        // are checked across all groups.
        QCOMPARE(XMLViewInfo::AddViewGroup(QStringLiteral("A")), 0);
        QCOMPARE(XMLViewInfo::AddViewGroup(QStringLiteral("B")), 0);
        QCOMPARE(XMLViewInfo::AddView(OneWindowView(GroupId("A"), QStringLiteral("Doors"), 1)), 0);

        CSaveViewDialog dialog;
        dialog.show();
        // With groups present the hint starts hidden.
        QVERIFY(!Hint(&dialog)->isVisible());
        auto* combo = dialog.findChild<QComboBox*>(QStringLiteral("cmbGroup"));
        // Groups are picked by their visible name, since the combo's order follows ids as text.
        combo->setCurrentIndex(combo->findText(QStringLiteral("B")));
        dialog.findChild<QLineEdit*>(QStringLiteral("lineName"))->setText(name);
        Button(&dialog, "btnOk")->click();
        QCOMPARE(ShownHint(&dialog), hint.isEmpty() ? QString() : Tr(hint));
        // The dialog is accepted exactly when no hint is shown.
        QCOMPARE(dialog.result() == QDialog::Accepted, hint.isEmpty());
        if (hint.isEmpty()) {
            QCOMPARE(dialog.m_strName, name);
            // The chosen group is handed back as its id string, not its name.
            QCOMPARE(dialog.m_strGroupID, GroupId("B"));
        }
    }

    // A group deleted on another page while the dialog is open takes no view: the list is read
    // again, and with no group left the hint says so.
    void groupDeletedWhileOpen()
    {
        QCOMPARE(XMLViewInfo::AddViewGroup(QStringLiteral("A")), 0);
        QCOMPARE(XMLViewInfo::AddViewGroup(QStringLiteral("B")), 0);
        CSaveViewDialog dialog;
        dialog.show();
        auto* combo = dialog.findChild<QComboBox*>(QStringLiteral("cmbGroup"));
        combo->setCurrentIndex(combo->findText(QStringLiteral("B")));
        dialog.findChild<QLineEdit*>(QStringLiteral("lineName"))->setText(QStringLiteral("V"));
        // The group is deleted after the dialog has filled its list, as another page would do
        // while the dialog is open.
        QCOMPARE(XMLViewInfo::DeleteViewGroup(GroupId("B")), 0);
        Button(&dialog, "btnOk")->click();
        QVERIFY(dialog.result() != QDialog::Accepted);
        // The click reads the groups again: B is gone, and the selection falls back to A, the only
        // group left.
        QCOMPARE(combo->count(), 1);
        QCOMPARE(combo->currentText(), QStringLiteral("A"));

        QCOMPARE(XMLViewInfo::DeleteViewGroup(GroupId("A")), 0);
        // With the last group deleted the second click also refuses, and the combo ends up empty.
        Button(&dialog, "btnOk")->click();
        QVERIFY(dialog.result() != QDialog::Accepted);
        QCOMPARE(combo->count(), 0);
        QCOMPARE(ShownHint(&dialog), Tr("LiveView.Please create a view group!"));
    }

    // Groups are listed by id compared as text: "10" before "2".
    void groupsInKeyOrder()
    {
        // Eleven groups G0 to G10 get ids "0" to "10", which sort as text as 0, 1, 10, 2, …, 9.
        for (int i = 0; i <= 10; ++i)
            QCOMPARE(XMLViewInfo::AddViewGroup(QStringLiteral("G%1").arg(i)), 0);
        CSaveViewDialog dialog;
        auto* combo = dialog.findChild<QComboBox*>(QStringLiteral("cmbGroup"));
        QCOMPARE(combo->count(), 11);
        // Index 2 is therefore G10, and its item data holds the id as a number.
        QCOMPARE(combo->itemText(2), QStringLiteral("G10"));
        QCOMPARE(combo->itemData(2).toInt(), 10);
        QCOMPARE(combo->itemText(3), QStringLiteral("G2"));
        combo->setCurrentIndex(2);
        dialog.findChild<QLineEdit*>(QStringLiteral("lineName"))->setText(QStringLiteral("V"));
        // The dialog is never shown; the click still runs its save check.
        Button(&dialog, "btnOk")->click();
        // The saved group id comes from the chosen item's data: "10", not "2".
        QCOMPARE(dialog.m_strGroupID, QStringLiteral("10"));
    }

    // The save step: the operator's windows of the page within its split are stored under the
    // chosen group, and every view tree reloads; a cancelled dialog stores nothing.
    void saveStepStoresThePage()
    {
        QCOMPARE(XMLViewInfo::AddViewGroup(QStringLiteral("Hall")), 0);
        // This tree already shows Hall and must pick up the saved view through the reload.
        CViewTreeWidget tree(1);
        CAppContext* ctx = CAppContext::GetInstance();
        // Only window 2 is a window the save should keep: window 3 has kind 3, and window 6 lies
        // beyond a split of 4.
        CPlayWndInfo* w2 = ctx->GetLiveWndState(1, 2);
        w2->nWndKind = 1;
        w2->lDevID = 8;
        w2->nChannel = 4;
        w2->nStreamType = 2;
        w2->nPlayStatus = 1;
        ctx->GetLiveWndState(1, 3)->nWndKind = 3; // the tour's
        ctx->GetLiveWndState(1, 6)->nWndKind = 1; // beyond the split

        // WhenModal answers the next modal dialog; cancelling makes SaveLiveView return false and
        // leaves the tree as it was.
        WhenModal([](QWidget* modal) { Button(modal, "btnCancel")->click(); });
        QVERIFY(!SaveLiveView(1, 4));
        QVERIFY(TreeTexts(tree) == QStringList{"Hall"});

        // Hall is the only group, so the combo already selects it and only the name needs typing.
        WhenModal([](QWidget* modal) {
            modal->findChild<QLineEdit*>(QStringLiteral("lineName"))->setText(QStringLiteral("Stairs"));
            Button(modal, "btnOk")->click();
        });
        QVERIFY(SaveLiveView(1, 4));
        // The save reloads every tree, so Stairs now appears under Hall.
        QCOMPARE(TreeTexts(tree), (QStringList{"Hall", "Hall/Stairs"}));
        VIEW_INFO stored;
        QCOMPARE(XMLViewInfo::GetView(stored, ViewId(GroupId("Hall"), QStringLiteral("Stairs"))), 0);
        // The split passed to SaveLiveView becomes ScreenNumber, and the one stored window keeps
        // its number 2 and device 8.
        QCOMPARE(stored.ScreenNumber, QStringLiteral("4"));
        QCOMPARE(stored.wnds.size(), 1);
        QCOMPARE(stored.wnds[0].WndNo, QStringLiteral("2"));
        QCOMPARE(stored.wnds[0].DevID, QStringLiteral("8"));
        // RealPlayType "2" matches nStreamType 2, the only field of window 2 set to that value.
        QCOMPARE(stored.wnds[0].RealPlayType, QStringLiteral("2"));
    }

    // ---- View tree ----------------------------------------------------------------------------

    void treeListsGroupsAndViewsInKeyOrder()
    {
        // With a fresh store the groups take ids "0" to "10" and the views below continue the
        // count.
        for (int i = 0; i <= 10; ++i)
            QCOMPARE(XMLViewInfo::AddViewGroup(QStringLiteral("G%1").arg(i)), 0); // ids 0..10
        QCOMPARE(XMLViewInfo::AddView(OneWindowView(QStringLiteral("2"), QStringLiteral("b"), 1)),
                 0); // id 11
        QCOMPARE(XMLViewInfo::AddView(OneWindowView(QStringLiteral("2"), QStringLiteral("a"), 1)),
                 0); // id 12
        QCOMPARE(XMLViewInfo::AddView(OneWindowView(QStringLiteral("10"), QStringLiteral("c"), 1)), 0);
        CViewTreeWidget tree(0);
        // Groups follow id order as text, so G10 comes before G2, and views follow their ids too:
        // b (11) comes before a (12) although a sorts first by name.
        QCOMPARE(TreeTexts(tree).mid(0, 6), (QStringList{"G0", "G1", "G10", "G10/c", "G2", "G2/b"}));
        QTreeWidgetItem* g2 = FindItem(tree, QStringLiteral("G2"));
        // Groups carry 1 in ItemRoleDevice and views 2, and both carry their store id as a string
        // in ItemRoleId.
        QCOMPARE(g2->data(0, ItemRoleId).toString(), QStringLiteral("2"));
        QCOMPARE(g2->data(0, ItemRoleDevice).toInt(), 1);
        QCOMPARE(g2->child(0)->data(0, ItemRoleId).toString(), QStringLiteral("11"));
        QCOMPARE(g2->child(0)->data(0, ItemRoleDevice).toInt(), 2);
        // Groups start expanded; the tree hides its header, accepts no drops and tags its drags
        // with "1".
        QVERIFY(g2->isExpanded());
        QVERIFY(tree.Tree()->isHeaderHidden());
        QVERIFY(!tree.Tree()->acceptDrops());
        QCOMPARE(tree.Tree()->dragTag, QStringLiteral("1"));
    }

    void menusByItemKind_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QList<int>>("ids");
        QTest::addColumn<QStringList>("keys");
        // Each item kind gets its own menu: empty space gets only New Group, and groups and views
        // each get Delete and Edit, with the command ids carried in each action's data.
        QTest::newRow("empty space") << 0 << QList<int>{323} << QStringList{"LiveView.New Group"};
        QTest::newRow("group") << 1 << QList<int>{322, 324}
                               << QStringList{"LiveView.Delete Group", "LiveView.Edit Group"};
        QTest::newRow("view") << 2 << QList<int>{325, 326}
                              << QStringList{"LiveView.Delete View", "LiveView.Edit View"};
    }
    void menusByItemKind()
    {
        QFETCH(int, kind);
        QFETCH(QList<int>, ids);
        QFETCH(QStringList, keys);
        CViewTreeWidget tree(0);
        // BuildMenu returns a menu with no parent, so the caller owns it and the unique_ptr
        // deletes it.
        std::unique_ptr<QMenu> menu(tree.BuildMenu(kind));
        QList<int> gotIds;
        QStringList gotTexts, wantTexts;
        for (QAction* a : menu->actions()) {
            // The action's data holds the command id that the menu slots use to tell the actions
            // apart.
            gotIds << a->data().toInt();
            gotTexts << a->text();
        }
        for (const QString& key : keys)
            wantTexts << Tr(key);
        QCOMPARE(gotIds, ids);
        QCOMPARE(gotTexts, wantTexts);
        QVERIFY(!menu->parent());
    }

    // Deleting a group deletes its views too: their names are free again and no hidden view stays.
    void deletingAGroupDeletesItsViews()
    {
        QCOMPARE(XMLViewInfo::AddViewGroup(QStringLiteral("Hall")), 0);
        QCOMPARE(XMLViewInfo::AddViewGroup(QStringLiteral("Yard")), 0);
        QCOMPARE(XMLViewInfo::AddView(OneWindowView(GroupId("Hall"), QStringLiteral("Doors"), 1)), 0);
        QCOMPARE(XMLViewInfo::AddView(OneWindowView(GroupId("Hall"), QStringLiteral("Stairs"), 1)), 0);
        QCOMPARE(XMLViewInfo::AddView(OneWindowView(GroupId("Yard"), QStringLiteral("Gate"), 1)), 0);
        CViewTreeWidget tree(0);
        CViewTreeWidget otherPage(1);
        // The delete slot works on the current item, so Hall is selected first.
        tree.Tree()->setCurrentItem(FindItem(tree, QStringLiteral("Hall")));

        // OK answers the confirmation box; without a handler the modal box would block the test.
        WhenModal([](QWidget* box) { Button(box, "btnOk")->click(); });
        tree.slot_DelGroup_click();
        QVERIFY(!XMLViewInfo::ViewNameExists(QStringLiteral("Doors")));
        QVERIFY(!XMLViewInfo::ViewNameExists(QStringLiteral("Stairs")));
        QVERIFY(XMLViewInfo::ViewNameExists(QStringLiteral("Gate")));
        QCOMPARE(TreeTexts(tree), (QStringList{"Yard", "Yard/Gate"}));
        // The tree on page 1 drops Hall as well, through the same notifier reload.
        QCOMPARE(TreeTexts(otherPage), (QStringList{"Yard", "Yard/Gate"}));
    }

    void decliningADeleteChangesNothing()
    {
        QCOMPARE(XMLViewInfo::AddViewGroup(QStringLiteral("Hall")), 0);
        QCOMPARE(XMLViewInfo::AddView(OneWindowView(GroupId("Hall"), QStringLiteral("Doors"), 1)), 0);
        CViewTreeWidget tree(0);
        // The spy is on the notifier, so it shows that a cancelled delete sends no reload to any
        // tree.
        QSignalSpy reloads(DataNotifier::Instance(), &DataNotifier::sig_ViewsChanged);
        tree.Tree()->setCurrentItem(FindItem(tree, QStringLiteral("Doors")));
        WhenModal([](QWidget* box) { Button(box, "btnCancel")->click(); });
        tree.slot_DelView_click();
        QVERIFY(XMLViewInfo::ViewNameExists(QStringLiteral("Doors")));
        QCOMPARE(reloads.count(), 0);

        WhenModal([](QWidget* box) { Button(box, "btnOk")->click(); });
        tree.slot_DelView_click();
        QVERIFY(!XMLViewInfo::ViewNameExists(QStringLiteral("Doors")));
        QCOMPARE(TreeTexts(tree), QStringList{"Hall"});
    }

    // Edit View from the menu: the dialog names the view as a view and starts from its name, refuses
    // an empty one as a view's, renames the view and every tree follows. Edit Group from the same tree
    // keeps the group's label and starts empty.
    void editViewFromTheMenu()
    {
        QCOMPARE(XMLViewInfo::AddViewGroup(QStringLiteral("Hall")), 0);
        QCOMPARE(XMLViewInfo::AddView(OneWindowView(GroupId("Hall"), QStringLiteral("Doors"), 1)), 0);
        CViewTreeWidget tree(0);
        tree.Tree()->setCurrentItem(FindItem(tree, QStringLiteral("Doors")));
        // Index 1 of a view's menu is Edit View (326), as menusByItemKind checks.
        std::unique_ptr<QMenu> menu(tree.BuildMenu(CViewTreeWidget::kViewItem));
        QString label, startedWith, emptyRefused;
        // The handler runs inside the modal dialog's loop; results are captured by reference and
        // read once trigger returns.
        WhenModal([&](QWidget* dialog) {
            auto* line = dialog->findChild<QLineEdit*>(QStringLiteral("lineGroudName"));
            label = dialog->findChild<QLabel*>(QStringLiteral("labGroudName"))->text();
            startedWith = line->text();
            line->clear();
            Button(dialog, "btnOk")->click();
            // The first click refuses the empty name, so the dialog is still open and its hint can
            // be read before the second click renames.
            emptyRefused = ShownHint(dialog);
            line->setText(QStringLiteral("Back doors"));
            Button(dialog, "btnOk")->click();
        });
        menu->actions().at(1)->trigger(); // 326
        QCOMPARE(label, Tr("LiveView.View Name:"));
        QCOMPARE(startedWith, QStringLiteral("Doors"));
        QCOMPARE(emptyRefused, Tr("LiveView.Please input a view name!"));
        QCOMPARE(TreeTexts(tree), (QStringList{"Hall", "Hall/Back doors"}));

        tree.Tree()->setCurrentItem(FindItem(tree, QStringLiteral("Hall")));
        std::unique_ptr<QMenu> groupMenu(tree.BuildMenu(CViewTreeWidget::kGroupItem));
        WhenModal([&](QWidget* dialog) {
            label = dialog->findChild<QLabel*>(QStringLiteral("labGroudName"))->text();
            startedWith = dialog->findChild<QLineEdit*>(QStringLiteral("lineGroudName"))->text();
            Button(dialog, "btnCancel")->click();
        });
        groupMenu->actions().at(1)->trigger(); // 324
        QCOMPARE(label, Tr("LiveView.Groud Name:"));
        // A group edit starts with an empty field, unlike a view edit, which starts from the
        // view's current name.
        QCOMPARE(startedWith, QString());
    }

    // A double-click closes the page's windows first, whatever item it hits; on a view the page then
    // takes its split and its windows are prepared, on this page only.
    void doubleClickRestores()
    {
        // The test adds a device and uses its id in the view's window, so the restored window can
        // be matched to it.
        const int dev = LogicTestData::AddDevice("10.0.0.9", 8000);
        QCOMPARE(XMLViewInfo::AddViewGroup(QStringLiteral("Hall")), 0);
        QCOMPARE(XMLViewInfo::AddView(OneWindowView(GroupId("Hall"), QStringLiteral("Doors"), dev)), 0);
        // Page 2 is used so that the untouched page-0 window below shows the restore stays on this
        // page.
        CViewTreeWidget tree(2);
        QStringList order;
        // Both signals append to one list, so the check covers their order as well as whether each
        // fired.
        connect(&tree, &CViewTreeWidget::sig_closeAllWnd, [&] { order << QStringLiteral("close"); });
        connect(&tree, &CViewTreeWidget::sig_setPageNum,
                [&](int n) { order << QStringLiteral("split %1").arg(n); });

        tree.Tree()->setCurrentItem(FindItem(tree, QStringLiteral("Hall")));
        // An empty index is passed; the handler works from the current item, as the different
        // results for Hall and Doors show.
        tree.OnNMDblclkTree(QModelIndex());
        QCOMPARE(order, QStringList{"close"});
        // A group double-click only closes the windows and starts no reconnect.
        QCOMPARE(frame->ReconnectStarts(), 0);

        order.clear();
        tree.Tree()->setCurrentItem(FindItem(tree, QStringLiteral("Doors")));
        tree.OnNMDblclkTree(QModelIndex());
        // The split comes from the view's ScreenNumber, "9" by default in OneWindowView.
        QCOMPARE(order, (QStringList{"close", "split 9"}));
        // Window 3 comes from WndNo "3"; on page 2 it takes the device and is marked for
        // reopening.
        CPlayWndInfo* w = CAppContext::GetInstance()->GetLiveWndState(2, 3);
        QCOMPARE(w->lDevID, dev);
        QCOMPARE(int(w->bReopen), 1);
        // Window 3 on page 0 is left unmarked.
        QCOMPARE(int(CAppContext::GetInstance()->GetLiveWndState(0, 3)->bReopen), 0);
        QCOMPARE(frame->Titles().size(), 1);
        // One window title reaches the frame, with the prefix the test checks.
        QVERIFY(frame->Titles()[0].startsWith(QStringLiteral("2003 0 ")));
        QCOMPARE(frame->ReconnectStarts(), 1);
    }

    // A user whose map lacks the first entry's channel still gets the entries after it.
    void restoreSkipsChannelsWithoutTheRight()
    {
        const int dev = LogicTestData::AddDevice("10.0.0.10", 8000);
        // Rights are keyed "device:channel"; here channel 1 maps to "0" and channel 2 to "1", and
        // the test expects channel 1 to be skipped.
        CAppContext::GetInstance()->mapChannelRight = {
            {QStringLiteral("%1:1").arg(dev), QStringLiteral("0")},
            {QStringLiteral("%1:2").arg(dev), QStringLiteral("1")}};
        QCOMPARE(XMLViewInfo::AddViewGroup(QStringLiteral("Hall")), 0);
        // A split of 4; the second window, a copy of the first moved to window 1 and channel 2, is
        // added after it.
        VIEW_INFO v = OneWindowView(GroupId("Hall"), QStringLiteral("Doors"), dev, "4");
        VIEW_WND_INFO second = v.wnds[0];
        second.WndNo = QStringLiteral("1");
        second.ChannelNo = QStringLiteral("2");
        v.wnds << second;
        QCOMPARE(XMLViewInfo::AddView(v), 0);
        CViewTreeWidget tree(0);
        tree.Tree()->setCurrentItem(FindItem(tree, QStringLiteral("Doors")));
        tree.OnNMDblclkTree(QModelIndex());
        CAppContext* ctx = CAppContext::GetInstance();
        // Window 3 (channel 1) is skipped, yet window 1 after it is still restored on channel 2.
        QCOMPARE(int(ctx->GetLiveWndState(0, 3)->bReopen), 0);
        QCOMPARE(int(ctx->GetLiveWndState(0, 1)->bReopen), 1);
        QCOMPARE(ctx->GetLiveWndState(0, 1)->nChannel, 2);
    }

    void treesFollowTheNotifier()
    {
        CViewTreeWidget tree(0);
        // A fresh store gives an empty tree.
        QVERIFY(TreeTexts(tree).isEmpty());
        QCOMPARE(XMLViewInfo::AddViewGroup(QStringLiteral("Hall")), 0);
        // Adding a group to the store does not change the tree by itself; the tree reloads when
        // the notifier announces the change.
        DataNotifier::Instance()->ViewsChanged();
        QCOMPARE(TreeTexts(tree), QStringList{"Hall"});
    }
};

// QTEST_MAIN provides main(), creates the application and runs every private slot with its init
// and cleanup.
QTEST_MAIN(TstViewDialogs)
#include "tst_viewdialogs.moc"
