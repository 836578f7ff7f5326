// The group name dialog, the save-view dialog and the view tree as the user sees them, on a real X
// server (Xvfb) in both skins: the skin's title bar and background, every control inside the
// dialog and apart from the others, the red hint, and tree rows with their icons and names. The
// screenshots are saved beside the test binary (views_<what>_<skin>.png) for a look by eye.
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QtTest>

#include "AdminRights.h"
#include "CDeviceTreeWidget.h"
#include "CSaveViewDialog.h"
#include "CVideoGroupAddDialog.h"
#include "CViewTreeWidget.h"
#include "SkinFixture.h"
#include "SkinShots.h"
#include "TestWaits.h"
#include "XMLViewInfo.h"

namespace {

// The visible controls of a dialog's form lie inside the dialog, at their full height, and do
// not overlap one another.
void CheckControls(QWidget* dialog, const QStringList& names, const QString& file)
{
    QList<QRect> rects;
    for (const QString& name : names) {
        auto* w = dialog->findChild<QWidget*>(name);
        QVERIFY2(w, qPrintable(name));
        if (!w->isVisible())
            continue;
        const QRect r(w->mapTo(dialog, QPoint(0, 0)), w->size());
        QVERIFY2(dialog->rect().contains(r), qPrintable(name + QStringLiteral(" clipped in ") + file));
        QVERIFY2(w->height() >= qMin(w->minimumSizeHint().height(), 23),
                 qPrintable(name + QStringLiteral(" squeezed in ") + file));
        // A style sheet's button clips its text to the box inside its padding (about 10 pixels a side).
        if (auto* button = qobject_cast<QPushButton*>(w))
            QVERIFY2(button->fontMetrics().horizontalAdvance(button->text()) + 20 <= button->width(),
                     qPrintable(button->text() + QStringLiteral(" cut off in ") + file));
        for (const QRect& other : rects)
            QVERIFY2(!other.intersects(r), qPrintable(name + QStringLiteral(" overlaps in ") + file));
        rects << r;
    }
}

// Every text of the window's labels and buttons is translated: none shows its language key.
void CheckTranslated(QWidget* window)
{
    for (auto* label : window->findChildren<QLabel*>())
        QVERIFY2(!label->text().startsWith(QLatin1String("LiveView.")), qPrintable(label->text()));
    for (auto* button : window->findChildren<QPushButton*>())
        QVERIFY2(!button->text().startsWith(QLatin1String("LiveView.")), qPrintable(button->text()));
}

// Pixels inside rect (mapped from w to window) that differ from the colour at its first pixel.
int InkPixels(const QImage& shot, QWidget* window, QWidget* w, QRect rect = QRect())
{
    if (rect.isNull())
        rect = w->rect();
    rect.translate(w->mapTo(window, QPoint(0, 0)));
    return PixelsUnlike(shot, rect, shot.pixel(rect.topLeft()), 90);
}

} // namespace

class TstViewSkins : public QObject {
    Q_OBJECT
    // A name dialog after OK with an empty name: shown in the skin's title bar and background, its
    // texts translated, its controls whole and apart, the red hint, and the named controls drawn.
    void CheckNameDialog(QWidget* dialog, const SkinRow& skinRow, const QString& what,
                         const QStringList& controls, const QStringList& drawn)
    {
        dialog->move(200, 150);
        dialog->findChild<QPushButton*>(QStringLiteral("btnOk"))->click(); // empty name: the hint shows
        const QImage shot = ShowAndGrab(dialog, skinRow);
        const QString file =
            ShotPath(QStringLiteral("views_") + what + QLatin1Char('_') + QLatin1String(skinRow.name));
        QVERIFY(shot.save(file));
        QVERIFY2(Distance(shot.pixel(6, 6), skinRow.titleBar) < 12, qPrintable(file));
        QVERIFY2(Distance(shot.pixel(6, dialog->height() - 7), skinRow.background) < 12, qPrintable(file));
        CheckTranslated(dialog);
        CheckControls(dialog, controls, file);
        QVERIFY2(RedPixels(shot, RectIn(dialog->findChild<QLabel*>(QStringLiteral("labHint")), dialog)) > 20,
                 qPrintable(file));
        for (const QString& name : drawn)
            QVERIFY2(InkPixels(shot, dialog, dialog->findChild<QWidget*>(name)) > 20,
                     qPrintable(name + QStringLiteral(" blank in ") + file));
    }

private slots:
    void skins_data() { AddSkinRows(); }

    void groupDialog_data() { skins_data(); }
    void groupDialog()
    {
        QFETCH(int, skinIndex);
        const SkinRow& skinRow = kSkins[skinIndex];
        SkinFixture skin(skinRow.style, true);
        QVERIFY(DressApplication());
        CVideoGroupAddDialog dialog;
        dialog.SetGroupKind(1);
        dialog.resize(320, 120);
        CheckNameDialog(&dialog, skinRow, QStringLiteral("groupdialog"),
                        {"labGroudName", "lineGroudName", "labHint", "btnSaveContinue", "btnOk", "btnCancel"},
                        {"labGroudName", "btnSaveContinue", "btnOk", "btnCancel"});
        qApp->setStyleSheet(QString());
    }

    // The rename form of the dialog ("Edit View"): its own title and the Rename button whole.
    void renameDialog_data() { skins_data(); }
    void renameDialog()
    {
        QFETCH(int, skinIndex);
        const SkinRow& skinRow = kSkins[skinIndex];
        SkinFixture skin(skinRow.style, true);
        QVERIFY(DressApplication());
        CVideoGroupAddDialog dialog;
        dialog.SetGroupKind(2);
        dialog.SetRenameMode();
        dialog.resize(320, 120);
        CheckNameDialog(&dialog, skinRow, QStringLiteral("renamedialog"),
                        {"labGroudName", "lineGroudName", "labHint", "btnOk", "btnCancel"},
                        {"labGroudName", "btnOk", "btnCancel"});
        // The skin's bold text and padding as the style measures them: "Rename" whole.
        auto* ok = dialog.findChild<QPushButton*>(QStringLiteral("btnOk"));
        QVERIFY2(ok->width() >= ok->sizeHint().width(), qPrintable(ok->text()));

        // Opened on a saved view, it starts from the view's name, drawn in the field.
        HoldAllMenuRights();
        VIEW_INFO view;
        view.Groudid = QStringLiteral("0");
        view.Name = QStringLiteral("Stairs and lifts");
        view.ScreenNumber = QStringLiteral("4");
        QCOMPARE(XMLViewInfo::AddView(view), 0);
        QMap<QString, QString> views;
        QCOMPARE(XMLViewInfo::GetViewsOfGroup(views, view.Groudid), 0);
        QCOMPARE(views.size(), 1);
        CVideoGroupAddDialog edit;
        edit.SetGroupKind(2);
        edit.SetRenameMode();
        edit.m_nID = views.firstKey().toInt();
        edit.resize(320, 120);
        edit.move(200, 150);
        const QImage shot = ShowAndGrab(&edit, skinRow);
        const QString file = ShotPath(QStringLiteral("views_editview_") + QLatin1String(skinRow.name));
        QVERIFY(shot.save(file));
        auto* line = edit.findChild<QLineEdit*>(QStringLiteral("lineGroudName"));
        QCOMPARE(line->text(), view.Name);
        QVERIFY2(InkPixels(shot, &edit, line) > 20, qPrintable(file));
        qApp->setStyleSheet(QString());
    }

    void saveDialog_data() { skins_data(); }
    void saveDialog()
    {
        QFETCH(int, skinIndex);
        const SkinRow& skinRow = kSkins[skinIndex];
        SkinFixture skin(skinRow.style, true);
        QVERIFY(DressApplication());
        HoldAllMenuRights(); // the Live View page's user keeps the views
        QCOMPARE(XMLViewInfo::AddViewGroup(QStringLiteral("Entrance hall")), 0);
        QCOMPARE(XMLViewInfo::AddViewGroup(QStringLiteral("Car park")), 0);
        CSaveViewDialog dialog;
        CheckNameDialog(&dialog, skinRow, QStringLiteral("savedialog"),
                        {"labName", "lineName", "labHint", "labGroup", "cmbGroup", "btnOk", "btnCancel"},
                        {"labName", "labGroup", "cmbGroup", "btnOk", "btnCancel"});
        qApp->setStyleSheet(QString());
    }

    // The tree in the View tab of a page: each row shows its icon and its name.
    void viewTree_data() { skins_data(); }
    void viewTree()
    {
        QFETCH(int, skinIndex);
        const SkinRow& skinRow = kSkins[skinIndex];
        SkinFixture skin(skinRow.style, true);
        QVERIFY(DressApplication());
        HoldAllMenuRights(); // the Live View page's user keeps the views
        QCOMPARE(XMLViewInfo::AddViewGroup(QStringLiteral("Entrance hall")), 0);
        QCOMPARE(XMLViewInfo::AddViewGroup(QStringLiteral("Car park")), 0);
        for (const char* name : {"Doors", "Stairs and lifts"}) {
            VIEW_INFO v;
            v.Groudid = QStringLiteral("0");
            v.Name = QString::fromLatin1(name);
            v.ScreenNumber = QStringLiteral("4");
            QCOMPARE(XMLViewInfo::AddView(v), 0);
        }
        QWidget page;
        page.setStyleSheet(ReadSkinStyleSheet(QStringLiteral("/liveviewsheet.qss")));
        auto* tree = new CViewTreeWidget(0, &page);
        tree->setGeometry(0, 0, 210, 300);
        page.resize(210, 300);
        page.move(200, 150);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page, kScreenWaitMs));
        QTreeWidget* t = tree->Tree();
        QImage shot;
        QTRY_VERIFY_WITH_TIMEOUT((shot = GrabScreen(&page), !shot.isNull() && shot.width() >= 210),
                                 kScreenWaitMs);
        // Title bars of the window manager are not there under Xvfb: the page starts at (0, 0).
        QImage inner = shot.copy(QRect(page.mapTo(&page, QPoint(0, 0)), page.size()));
        const QString file = ShotPath(QStringLiteral("views_tree_") + QLatin1String(skinRow.name));
        QVERIFY(inner.save(file));
        QTreeWidgetItem* rows[] = {t->topLevelItem(0), t->topLevelItem(0)->child(0),
                                   t->topLevelItem(0)->child(1), t->topLevelItem(1)};
        for (QTreeWidgetItem* item : rows) {
            const QRect r = t->visualItemRect(item);
            QVERIFY2(!r.isEmpty() && t->viewport()->rect().contains(r), qPrintable(item->text(0)));
            QVERIFY(!item->icon(0).isNull());
            const QRect iconArea(r.left(), r.top(), 22, r.height());
            const QRect textArea(r.left() + 22, r.top(), qMin(r.width() - 22, 120), r.height());
            QVERIFY2(InkPixels(inner, &page, t->viewport(), iconArea) > 8,
                     qPrintable(item->text(0) + QStringLiteral(" has no icon in ") + file));
            QVERIFY2(InkPixels(inner, &page, t->viewport(), textArea) > 15,
                     qPrintable(item->text(0) + QStringLiteral(" has no text in ") + file));
        }

        // The group menu beside the tree: both entries readable.
        std::unique_ptr<QMenu> menu(tree->BuildMenu(CViewTreeWidget::kGroupItem));
        menu->popup(page.mapToGlobal(QPoint(60, 20)));
        QVERIFY(QTest::qWaitForWindowExposed(menu.get(), kScreenWaitMs));
        QImage menuShot;
        QTRY_VERIFY_WITH_TIMEOUT((menuShot = GrabScreen(menu.get()), !menuShot.isNull()), kScreenWaitMs);
        QVERIFY(menuShot.save(ShotPath(QStringLiteral("views_menu_") + QLatin1String(skinRow.name))));
        for (QAction* action : menu->actions()) {
            const QRect r = menu->actionGeometry(action);
            QVERIFY2(InkPixels(menuShot, menu.get(), menu.get(), r.adjusted(4, 0, 0, 0)) > 20,
                     qPrintable(action->text()));
        }
        qApp->setStyleSheet(QString());
    }
};

QTEST_MAIN(TstViewSkins)
#include "tst_viewskins.moc"
