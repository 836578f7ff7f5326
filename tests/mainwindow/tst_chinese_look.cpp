// The program in Simplified Chinese on a real X server, in both skins: started the way the program
// starts (Config.ini System/Language=Chinese read by the start-up step), the login dialog, the
// first-run wizard's two pages, the password reset and the main window with its home tab and pages
// show Chinese texts that fit: no text of a shown label, button, list or edit is wider than its widget,
// every character has a glyph (no empty boxes), and on the screen a caption drawn with other Han
// characters looks different, which boxes would not. Screenshots are saved beside the test binary
// (chinese_<what>_<skin>.png) for a look by eye.
//
// The dialogs the device page's buttons open are looked at the same way.
//
// The main window's page registry lives as long as the program, so one run of the binary shows the
// main window in one skin: ctest runs "mainWindow:dark" and "mainWindow:light" in two processes.
#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QFontDatabase>
#include <QGlyphRun>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QStyleOptionButton>
#include <QStyleOptionFrame>
#include <QTextLayout>
#include <QToolButton>
#include <QtTest>
#include <memory>

#include "AdminMainWindow.h"
#include "CAppContext.h"
#include "CDataManager.h"
#include "CForgotpwd.h"
#include "CInitLanguage.h"
#include "CInitialization.h"
#include "CLogin.h"
#include "CPageTabs.h"
#include "CPictureToolButton.h"
#include "CRecordPlanWidget.h"
#include "ConfigRepair.h"
#include "FatherTabWidget.h"
#include "FirstRunStores.h"
#include "LibrarySettings.h"
#include "LogicTestData.h"
#include "ModalDriver.h"
#include "ScratchTree.h"
#include "SkinShots.h"
#include "TabType.h"
#include "TestWaits.h"

namespace {

// A scratch installation in Chinese.
class ChineseTree : public LanguageTree {
public:
    explicit ChineseTree(int style, const QByteArray& more = "[Login]\nFirst=true\n")
        : LanguageTree(style, "Chinese", more)
    {
    }
};

// True when a character of the text has no glyph in the font or in any font Qt falls back to: it
// would be drawn as an empty box.
bool HasMissingGlyph(const QString& text, const QFont& font)
{
    QTextLayout layout(text, font);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    for (const QGlyphRun& run : layout.glyphRuns())
        for (quint32 glyph : run.glyphIndexes())
            if (glyph == 0)
                return true;
    return false;
}

bool HasHan(const QString& text)
{
    const QList<uint> points = text.toUcs4();
    return std::any_of(points.begin(), points.end(),
                       [](uint c) { return QChar::script(c) == QChar::Script_Han; });
}

QString Name(const QWidget* w)
{
    return w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : w->objectName();
}

// The room a push button leaves its text: the style's contents rectangle (padding and border of the
// skin's sheet taken off), less the icon.
int ButtonRoom(QPushButton* button)
{
    QStyleOptionButton option;
    option.initFrom(button);
    option.text = button->text();
    option.icon = button->icon();
    option.iconSize = button->iconSize();
    int room = button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button).width();
    if (!button->icon().isNull())
        room -= button->iconSize().width() + 4;
    return room;
}

// The room an edit leaves its text: the style's contents rectangle (the skin's padding and border
// taken off), less the text margins (where an edit keeps its buttons) and the edit's own margin of 2
// on each side.
int EditRoom(QLineEdit* edit)
{
    QStyleOptionFrame option;
    option.initFrom(edit);
    option.lineWidth =
        edit->hasFrame() ? edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, edit) : 0;
    const QMargins margins = edit->textMargins();
    return edit->style()->subElementRect(QStyle::SE_LineEditContents, &option, edit).width() -
           margins.left() - margins.right() - 4;
}

// Every shown text under root that does not fit its widget, or has a character without a glyph:
// "name: text (needs N, has M)". Texts counted: those of labels (plain ones; wrapped ones by height),
// buttons, check and radio boxes, the items of lists and the hints of empty edits.
QStringList TextFaults(QWidget* root, int* texts)
{
    QStringList faults;
    const auto check = [&](const QWidget* w, const QString& text, int needs, int has) {
        ++*texts;
        if (needs > has)
            faults << QStringLiteral("%1: \"%2\" (needs %3, has %4)").arg(Name(w), text).arg(needs).arg(has);
        if (HasMissingGlyph(text, w->font()))
            faults << QStringLiteral("%1: \"%2\" has a character without a glyph").arg(Name(w), text);
    };
    for (QWidget* w : root->findChildren<QWidget*>()) {
        if (!w->isVisible() || w->width() <= 1)
            continue;
        const QFontMetrics metrics(w->font());
        if (auto* label = qobject_cast<QLabel*>(w)) {
            const QString text = label->text();
            if (text.isEmpty() || Qt::mightBeRichText(text))
                continue;
            const QRect room = label->contentsRect().adjusted(label->margin(), label->margin(),
                                                              -label->margin(), -label->margin());
            if (label->wordWrap())
                check(label, text, label->heightForWidth(label->width()), label->height());
            else
                check(label, text, metrics.horizontalAdvance(text) + std::max(0, label->indent()),
                      room.width());
        } else if (auto* button = qobject_cast<QPushButton*>(w)) {
            if (!button->text().isEmpty())
                check(button, button->text(), metrics.horizontalAdvance(button->text()), ButtonRoom(button));
        } else if (qobject_cast<QCheckBox*>(w) || qobject_cast<QRadioButton*>(w)) {
            auto* box = static_cast<QAbstractButton*>(w);
            if (!box->text().isEmpty())
                check(box, box->text(), box->sizeHint().width(), box->width());
        } else if (auto* tile = qobject_cast<CPictureToolButton*>(w)) {
            // A launcher tile paints its caption itself, in its own font, across its width.
            const QFont font = CPictureToolButton::CaptionFont(
                CAppContext::GetInstance()->nSkinType, CInitLanguage::GetInstance()->GetLanguageIndex());
            check(tile, tile->caption(), QFontMetrics(font).horizontalAdvance(tile->caption()),
                  tile->width());
            if (HasMissingGlyph(tile->caption(), font))
                faults << Name(tile) +
                              QStringLiteral(": \"%1\" has a character without a glyph").arg(tile->caption());
        } else if (auto* tool = qobject_cast<QToolButton*>(w)) {
            if (!tool->text().isEmpty() && tool->toolButtonStyle() != Qt::ToolButtonIconOnly)
                check(tool, tool->text(), metrics.horizontalAdvance(tool->text()), tool->width() - 4);
        } else if (auto* list = qobject_cast<QComboBox*>(w)) {
            // Text, the margins and the arrow of the skins' lists; a list as wide as the style asks
            // for its widest item fits them all.
            const bool sized = list->sizeHint().width() <= list->width();
            for (int i = 0; i < list->count(); ++i)
                check(list, list->itemText(i), sized ? 0 : metrics.horizontalAdvance(list->itemText(i)) + 36,
                      list->width());
        } else if (auto* edit = qobject_cast<QLineEdit*>(w)) {
            if (edit->text().isEmpty() && !edit->placeholderText().isEmpty())
                check(edit, edit->placeholderText(), metrics.horizontalAdvance(edit->placeholderText()),
                      EditRoom(edit));
        }
    }
    return faults;
}

// Why the texts under root do not all fit or have their glyphs; empty when they do (and there are
// texts to look at).
QString UnfitTexts(QWidget* root)
{
    int texts = 0;
    const QStringList faults = TextFaults(root, &texts);
    return texts == 0 ? Name(root) + QStringLiteral(": no text shown") : faults.join(QLatin1Char('\n'));
}
#define VERIFY_TEXTS_FIT(root)                                                                               \
    do {                                                                                                     \
        const QString unfit = UnfitTexts(root);                                                              \
        QVERIFY2(unfit.isEmpty(), qPrintable(unfit));                                                        \
    } while (false)

// Why the label does not show its Chinese text on the screen, drawn (several colours) and different
// from the same characters in reverse order (empty boxes in their place would look alike); empty
// when it does.
QString HanNotDrawn(QLabel* label)
{
    const QString text = label->text();
    const std::u32string points = text.toStdU32String();
    const QString reversed = QString::fromStdU32String(std::u32string(points.rbegin(), points.rend()));
    if (!HasHan(text) || reversed == text)
        return Name(label) + QStringLiteral(": no Chinese text to look at: ") + text;
    QImage shown;
    if (!QTest::qWaitFor([&] { return shown = GrabArea(label), DistinctColours(shown) > 3; }, kScreenWaitMs))
        return Name(label) + QStringLiteral(": no text drawn");
    label->setText(reversed);
    const bool differs = QTest::qWaitFor([&] { return GrabArea(label) != shown; }, kScreenWaitMs);
    label->setText(text);
    if (!differs)
        return Name(label) + QStringLiteral(": the characters look alike on the screen");
    // The screen shows the label as before when this returns.
    return QTest::qWaitFor([&] { return GrabArea(label) == shown; }, kScreenWaitMs)
               ? QString()
               : Name(label) + QStringLiteral(": not drawn again as before");
}

// Shows the window at a fixed place and grabs the screen under it once painted(grab) holds; saves
// the last grab for a look by eye. A null image when the window never showed so.
QImage Show(QWidget* window, const SkinRow& skin, const QString& name,
            const std::function<bool(const QImage&)>& painted)
{
    window->move(100, 80);
    window->show();
    QImage shot;
    const bool seen =
        QTest::qWaitForWindowExposed(window, kScreenWaitMs) &&
        QTest::qWaitFor([&] { return shot = GrabScreen(window), painted(shot); }, kScreenWaitMs);
    shot.save(ShotPath(QStringLiteral("chinese_%1_%2").arg(name, QLatin1String(skin.name))));
    return seen ? shot : QImage();
}

// For the dialogs on the dialog base: the skin's title bar is drawn, and painted(grab).
std::function<bool(const QImage&)> TitleDialogPainted(const SkinRow& skin,
                                                      const std::function<bool(const QImage&)>& painted = {})
{
    return [&skin, painted](const QImage& grab) {
        return Distance(grab.pixel(6, 6), skin.titleBar) < 12 && (!painted || painted(grab));
    };
}

} // namespace

class TstChineseLook : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY2(!QFontDatabase::families(QFontDatabase::SimplifiedChinese).isEmpty(),
                 "no font for Simplified Chinese (scripts/install-deps.sh installs fonts-wqy-microhei)");
    }

    void dialogs_data() { AddSkinRows(); }
    void dialogs()
    {
        QFETCH(int, skinIndex);
        const SkinRow& skin = kSkins[skinIndex];
        ChineseTree tree(skin.style);
        QVERIFY(!tree.Repaired()); // the language name is one the start-up knows
        QCOMPARE(CInitLanguage::GetInstance()->GetLanguageName(), QStringLiteral("Chinese"));
        QVERIFY(DressApplication());

        {
            CLogin login;
            login.resize(754, 478);
            QPushButton* button = login.form().butLogin;
            QCOMPARE(button->text(), QStringLiteral("登录"));
            const QImage shot = Show(&login, skin, QStringLiteral("login"), [&](const QImage& grab) {
                return DistinctColours(grab, RectIn(button, &login)) > 3;
            });
            QVERIFY(!shot.isNull());
            VERIFY_TEXTS_FIT(&login);
        }

        CInitialization wizard;
        wizard.resize(568, 376);
        auto* stack = wizard.findChild<QStackedWidget*>(QStringLiteral("stackedWidget"));
        auto* title = wizard.findChild<QLabel*>(QStringLiteral("labTitle"));
        QCOMPARE(title->text(), QStringLiteral("首次安装请设置管理员密码！"));
        const QImage first =
            Show(&wizard, skin, QStringLiteral("wizard_password"),
                 TitleDialogPainted(skin, [&](const QImage& grab) {
                     return PixelsUnlike(grab, RectIn(title, &wizard), skin.background, 100) > 20;
                 }));
        QVERIFY(!first.isNull());
        VERIFY_TEXTS_FIT(&wizard);
        const QString titleFault = HanNotDrawn(title);
        QVERIFY2(titleFault.isEmpty(), qPrintable(titleFault));
        // A change shown: the dialog's next picture, unlike the last one and with what changed drawn.
        QImage last = first;
        const auto shown = [&](QWidget* dialog, const QString& name, QWidget* changed) {
            const QImage shot = Show(dialog, skin, name, TitleDialogPainted(skin, [&](const QImage& grab) {
                                         return grab != last && PixelsUnlike(grab, RectIn(changed, dialog),
                                                                             skin.background, 100) > 20;
                                     }));
            last = shot;
            return !shot.isNull();
        };

        // The refusal under the password line fits as well.
        wizard.findChild<QLineEdit*>(QStringLiteral("linePassword"))->setText(QStringLiteral("Ab1!"));
        wizard.findChild<QPushButton*>(QStringLiteral("btnNext"))->click();
        auto* error1 = wizard.findChild<QLabel*>(QStringLiteral("labError1"));
        QVERIFY(error1->isVisible());
        QVERIFY(shown(&wizard, QStringLiteral("wizard_password_refused"), error1));
        VERIFY_TEXTS_FIT(&wizard);

        stack->setCurrentIndex(1);
        QVERIFY(shown(&wizard, QStringLiteral("wizard_questions"),
                      wizard.findChild<QLabel*>(QStringLiteral("labTitle2"))));
        VERIFY_TEXTS_FIT(&wizard);
        wizard.findChild<QPushButton*>(QStringLiteral("btnOk"))->click(); // no answers: the refusal
        auto* error3 = wizard.findChild<QLabel*>(QStringLiteral("labError3"));
        QVERIFY(error3->isVisible());
        QVERIFY(shown(&wizard, QStringLiteral("wizard_questions_unanswered"), error3));
        VERIFY_TEXTS_FIT(&wizard);
        wizard.hide();

        // The password reset asks the questions the wizard stored, in Chinese.
        FirstRunInput input;
        input.password = QStringLiteral("abcd1234");
        input.questions = {Translate("Login.What was you dream job when you were young?"),
                           Translate("Login.When was the name of your first wlwmentary school?"),
                           Translate("Login.Where did you go the first time you flew on a plane?")};
        input.answers = {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")};
        QVERIFY(WriteFirstRunStores(input));
        CForgotpwd reset;
        reset.resize(541, 377);
        auto* question = reset.findChild<QLabel*>(QStringLiteral("labQuestion11"));
        QVERIFY(shown(&reset, QStringLiteral("reset_questions"), question));
        VERIFY_TEXTS_FIT(&reset);
        const QString questionFault = HanNotDrawn(question);
        QVERIFY2(questionFault.isEmpty(), qPrintable(questionFault));
        reset.findChild<QStackedWidget*>(QStringLiteral("stackedWidget"))->setCurrentIndex(0);
        QVERIFY(shown(&reset, QStringLiteral("reset_password"),
                      reset.findChild<QPushButton*>(QStringLiteral("btnOk"))));
        VERIFY_TEXTS_FIT(&reset);
    }

    void mainWindow_data() { AddSkinRows(); }
    void mainWindow()
    {
        QFETCH(int, skinIndex);
        const SkinRow& skin = kSkins[skinIndex];
        QGuiApplication::setQuitOnLastWindowClosed(false);
        ChineseTree tree(skin.style, "[Login]\nFirst=false\n[Basic]\nInit=0\n");
        QVERIFY(DressApplication());
        auto window = AdminMainWindow(tree);
        window->resize(1024, 768);
        window->AddHomeTab();
        // The main window has drawn its title area and its page.
        const auto drawn = [](const QImage& grab) {
            return DistinctColours(grab, QRect(0, 0, grab.width(), 60), 2) > 3 &&
                   DistinctColours(grab, QRect(0, 80, grab.width(), grab.height() - 80), 2) > 3;
        };
        QWidget* devicesPage = nullptr;
        CRecordPlanWidget* recordPlanPage = nullptr;
        QImage before = Show(window.get(), skin, QStringLiteral("main_home"), drawn);
        QVERIFY(!before.isNull());
        VERIFY_TEXTS_FIT(window.get());
        // Each tile's description, shown while the mouse is on the tile, fits the line under its row.
        const QList<CPictureToolButton*> tiles = window->currentWidget()->findChildren<CPictureToolButton*>();
        QCOMPARE(tiles.size(), 10);
        for (CPictureToolButton* tile : tiles) {
            QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(tile->mapToGlobal(QPoint(5, 5))));
            QCoreApplication::sendEvent(tile, &enter);
            VERIFY_TEXTS_FIT(window->currentWidget());
            if (tile->objectName() == QLatin1String("User")) {
                QLabel* hover =
                    window->currentWidget()->findChild<QLabel*>(QStringLiteral("label_Configration_hover"));
                QVERIFY(hover && HasHan(hover->text()));
                QVERIFY(!Show(window.get(), skin, QStringLiteral("main_home_hover"), [&](const QImage& grab) {
                             return DistinctColours(grab, RectIn(hover, window.get())) > 2;
                         }).isNull());
            }
            QEvent leave(QEvent::Leave);
            QCoreApplication::sendEvent(tile, &leave);
        }
        const auto title = [&] { return CPageTabs::TitleOf(window.get(), window->currentIndex()); };
        QVERIFY2(HasHan(title()), qPrintable(title()));

        for (tab_type type : {kTabLiveView, kTabDevices, kTabEvent, kTabEventCfg, kTabUsers, kTabRecordPlan,
                              kTabTourTask, kTabPlayback, kTabLog}) {
            const int count = window->count();
            if (window->OpenTabByType(type) != 1 || window->count() == count)
                continue; // no page of this kind in this build
            window->setCurrentIndex(window->count() - 1);
            const QImage shot = Show(window.get(), skin, QStringLiteral("main_page%1").arg(int(type)),
                                     [&](const QImage& grab) { return drawn(grab) && grab != before; });
            QVERIFY(!shot.isNull());
            before = shot;
            VERIFY_TEXTS_FIT(window->currentWidget());
            if (type == kTabDevices)
                devicesPage = window->currentWidget();
            if (type == kTabRecordPlan)
                recordPlanPage = qobject_cast<CRecordPlanWidget*>(window->currentWidget());
            QVERIFY2(HasHan(title()), qPrintable(title()));
        }

        // The dialogs the device page's buttons open, as they open them.
        QVERIFY(devicesPage);
        window->setCurrentIndex(window->indexOf(devicesPage));
        for (const char* name : {"btnAutoSearch", "btnAdd", "btnImport", "btnBackup"}) {
            auto* button = devicesPage->findChild<QAbstractButton*>(QLatin1String(name));
            QVERIFY2(button, name);
            QString unfit = QStringLiteral("no dialog came up");
            WhenModal([&](QWidget* dialog) {
                QImage shot;
                const bool painted = QTest::qWaitForWindowExposed(dialog, kScreenWaitMs) &&
                                     QTest::qWaitFor(
                                         [&] {
                                             shot = GrabScreen(dialog);
                                             return Distance(shot.pixel(6, 6), skin.titleBar) < 12;
                                         },
                                         kScreenWaitMs);
                shot.save(
                    ShotPath(QStringLiteral("chinese_devices_%1_%2").arg(QLatin1String(name), skin.name)));
                unfit = painted ? UnfitTexts(dialog) : QStringLiteral("not drawn in the skin");
                dialog->close();
            });
            button->click();
            QTRY_VERIFY_WITH_TIMEOUT(!QApplication::activeModalWidget(), kScreenWaitMs);
            QVERIFY2(unfit.isEmpty(), qPrintable(QLatin1String(name) + QStringLiteral(": ") + unfit));
        }

        // The record plan's question after a save, whether to restart the backup process, and the
        // process's state beside the Run button.
        QVERIFY(recordPlanPage);
        window->setCurrentIndex(window->indexOf(recordPlanPage));
        auto* state = recordPlanPage->findChild<QLabel*>(QStringLiteral("labRun"));
        QVERIFY(state && HasHan(state->text()));
        QStringList question;
        WhenModal([&](QWidget* box) {
            QTest::qWaitForWindowExposed(box, kScreenWaitMs);
            for (const QLabel* label : box->findChildren<QLabel*>())
                if (!label->text().isEmpty())
                    question << label->text();
            for (const QPushButton* button : box->findChildren<QPushButton*>())
                if (button->isVisible())
                    question << button->text();
            GrabScreen(box).save(ShotPath(QStringLiteral("chinese_recordplan_restart_%1").arg(skin.name)));
            const QString unfit = UnfitTexts(box);
            if (!unfit.isEmpty())
                question << QStringLiteral("unfit: ") + unfit;
            box->close();
        });
        recordPlanPage->slot_save();
        QVERIFY(!question.isEmpty());
        for (const QString& text : std::as_const(question))
            QVERIFY2(HasHan(text), qPrintable(question.join(QLatin1Char('|'))));
        window.reset();
    }
};

QTEST_MAIN(TstChineseLook)
#include "tst_chinese_look.moc"
