// A notice answers a person's click while a modal dialog is open, on a real X server: the pointer is
// moved and pressed by the X server itself (xdotool), so the click meets the modal blocking a person
// meets (an event handed to a widget would pass by it). The main window fills the screen, as the
// program's does; the dialogs stand where the program's stand (System Config in the screen's middle
// without a parent, the task editor over the main window, the message boxes, the file chooser, a
// message box asked from inside a dialog). The notice is raised before the dialog opens, after it has
// opened, or while a second dialog is asked from the first; it rests in the screen's corner or in the
// title strip. Its "No longer remind", its folder button and its close button each do what they say.
//
// The screen size comes from the X server (the test runs at 1920x1080 and at 1366x768).
#include <QApplication>
#include <QDesktopServices>
#include <QDialog>
#include <QFileDialog>
#include <QMessageBox>
#include <QPointer>
#include <QProcess>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QToolButton>
#include <QWindow>
#include <QtTest>
#include <memory>

#include "CHintDialog.h"
#include "CInformation.h"
#include "CTitleDialog.h"
#include "RealDrag.h"
#include "ShownNotices.h"
#include "SkinFixture.h"
#include "TestWaits.h"

// Stands in for the file manager: records the URLs the notice asks the desktop to open.
class FolderRecorder : public QObject {
    Q_OBJECT
public:
    QList<QUrl> opened;
public slots:
    void open(const QUrl& url) { opened << url; }
};

namespace {

const char kFolderLine[] = "/tmp/zorvik-notice-test/recording.mp4";

// A modal dialog as the program opens it (show() with the modality exec() would give: the test's
// thread must stay free to drive the pointer).
QDialog* OpenDialog(const QString& kind, QWidget* mainWindow, QWidget* over)
{
    QDialog* dialog = nullptr;
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    if (kind == QLatin1String("System Config")) {
        auto* config = new CTitleDialog(nullptr, false); // as RunSystemConfig opens it: no parent
        config->resize(800, 600);
        config->move(screen.center() - QPoint(400, 300));
        dialog = config;
    } else if (kind == QLatin1String("task editor")) {
        auto* editor = new CTitleDialog(mainWindow, false);
        editor->resize(760, 520);
        editor->move(mainWindow->geometry().center() - QPoint(380, 260));
        dialog = editor;
    } else if (kind == QLatin1String("message box")) {
        auto* box = new CInformation(over);
        box->setText(QStringLiteral("A question"));
        box->showCancel();
        dialog = box;
    } else if (kind == QLatin1String("Qt message box")) {
        dialog = new QMessageBox(QMessageBox::Question, QStringLiteral("Question"), QStringLiteral("Sure?"),
                                 QMessageBox::Yes | QMessageBox::No, over);
    } else {
        auto* chooser = new QFileDialog(over, QStringLiteral("Choose"), QDir::tempPath());
        chooser->setOption(QFileDialog::DontUseNativeDialog); // as the program's choosers
        chooser->resize(700, 450);
        dialog = chooser;
    }
    dialog->setAttribute(Qt::WA_DeleteOnClose, false);
    dialog->setModal(true);
    dialog->show();
    return dialog;
}

// Raises a notice as the program's callers do: one line of the kind the button needs.
CHintDialog* RaiseNotice(QWidget* mainWindow, const QString& button)
{
    const int kind = button == QLatin1String("remind") ? 2 : button == QLatin1String("folder") ? 1 : 0;
    const QString text = kind == 1 ? QString::fromLatin1(kFolderLine) : QStringLiteral("Excessive CPU");
    return CHintDialog::Notify(mainWindow, text, kind);
}

// The button of the notice a person would press for `button`: visible in the form the notice has.
QAbstractButton* ButtonFor(CHintDialog* notice, const QString& button)
{
    if (button == QLatin1String("close")) {
        for (QToolButton* b : notice->findChildren<QToolButton*>(QStringLiteral("close")))
            if (b->isVisible())
                return b;
        return nullptr;
    }
    return notice->findChild<QPushButton*>(button == QLatin1String("remind")
                                               ? QStringLiteral("hintRemindButton")
                                               : QStringLiteral("hintFolderButton"));
}

} // namespace

class TstNoticeModal : public QObject {
    Q_OBJECT

    std::unique_ptr<SkinFixture> m_skin;
    std::unique_ptr<QWidget> m_main;
    FolderRecorder m_folders;

private slots:
    void initTestCase()
    {
        QGuiApplication::setQuitOnLastWindowClosed(false);
        m_skin = std::make_unique<SkinFixture>(1, true);
        QDesktopServices::setUrlHandler(QStringLiteral("file"), &m_folders, "open");
        m_main = std::make_unique<QWidget>();
        m_main->setWindowTitle(QStringLiteral("main window"));
        m_main->setGeometry(QGuiApplication::primaryScreen()->availableGeometry());
        // A page with a video pane, which draws into a native window of its own: the program's
        // windows then give their children native windows from their construction on.
        auto* page = new QWidget(m_main.get());
        auto* pane = new QWidget(page);
        page->setGeometry(0, 40, 640, 480);
        pane->setGeometry(0, 0, 320, 240);
        m_main->show();
        QVERIFY(pane->winId() != 0);
        QVERIFY(QTest::qWaitForWindowExposed(m_main.get(), kScreenWaitMs));
    }

    void cleanupTestCase()
    {
        QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
        CHintDialog::SetFreeBand({});
        m_main.reset();
        m_skin.reset();
    }

    void cleanup()
    {
        // Shown or closed by the test's click (a held notice is never deleted by its timers).
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<CHintDialog*>(w))
                delete w;
        CHintDialog::SetFreeBand({});
    }

    void aPersonsClickReachesTheNotice_data()
    {
        QTest::addColumn<QString>("dialog");
        QTest::addColumn<QString>("when"); // the notice raised before the dialog, after it, or nested
        QTest::addColumn<QString>("button");
        QTest::addColumn<bool>("strip"); // the notice rests in the title strip, else in the corner
        const QStringList dialogs{"System Config", "task editor", "message box", "Qt message box",
                                  "file chooser"};
        for (const QString& dialog : dialogs)
            for (const char* when : {"before", "after", "nested"})
                QTest::addRow("%s, %s, remind", qPrintable(dialog), when)
                    << dialog << QString::fromLatin1(when) << QStringLiteral("remind") << false;
        for (const char* when : {"before", "after", "nested"})
            for (const char* button : {"close", "folder"})
                QTest::addRow("System Config, %s, %s", when, button)
                    << QStringLiteral("System Config") << QString::fromLatin1(when)
                    << QString::fromLatin1(button) << false;
        for (const char* when : {"before", "after"})
            for (const char* button : {"remind", "close"})
                QTest::addRow("task editor, %s, %s in the strip", when, button)
                    << QStringLiteral("task editor") << QString::fromLatin1(when)
                    << QString::fromLatin1(button) << true;
    }

    void aPersonsClickReachesTheNotice()
    {
        QFETCH(QString, dialog);
        QFETCH(QString, when);
        QFETCH(QString, button);
        QFETCH(bool, strip);
        if (strip) {
            // The free part of the main window's title strip, left of the window's own buttons.
            const QRect band(m_main->mapToGlobal(QPoint(160, 2)), QSize(m_main->width() - 480, 30));
            CHintDialog::SetFreeBand([band] { return band; });
        }
        m_folders.opened.clear();

        QPointer<CHintDialog> notice;
        if (when == QLatin1String("before"))
            notice = RaiseNotice(m_main.get(), button);
        // The nested case: a dialog of the program first, the row's dialog asked from inside it.
        std::unique_ptr<QDialog> outer;
        if (when == QLatin1String("nested")) {
            outer.reset(OpenDialog(dialog == QLatin1String("System Config") ? QStringLiteral("task editor")
                                                                            : QStringLiteral("System Config"),
                                   m_main.get(), m_main.get()));
            QVERIFY(QTest::qWaitForWindowExposed(outer.get(), kScreenWaitMs));
            notice = RaiseNotice(m_main.get(), button);
        }
        std::unique_ptr<QDialog> modal(OpenDialog(dialog, m_main.get(), outer ? outer.get() : m_main.get()));
        QVERIFY(QTest::qWaitForWindowExposed(modal.get(), kScreenWaitMs));
        QCOMPARE(QApplication::activeModalWidget(), modal.get());
        if (when == QLatin1String("after"))
            notice = RaiseNotice(m_main.get(), button);
        QVERIFY(notice);
        QVERIFY(QTest::qWaitForWindowExposed(notice, kScreenWaitMs));
        HoldNotice(notice);
        QCOMPARE(notice->inStrip(), strip);
        QAbstractButton* target = ButtonFor(notice, button);
        QVERIFY(target && target->isVisible());
        QSignalSpy remind(notice.data(), &CHintDialog::sig_hintbutton_click);
        QSignalSpy closed(notice.data(), &CHintDialog::sig_closedByUser);

        QVERIFY(RealClick(target->mapToGlobal(target->rect().center())));
        if (button == QLatin1String("remind")) {
            QTRY_COMPARE_WITH_TIMEOUT(remind.size(), 1, kScreenWaitMs);
        } else if (button == QLatin1String("close")) {
            QTRY_COMPARE_WITH_TIMEOUT(closed.size(), 1, kScreenWaitMs);
            QTRY_VERIFY_WITH_TIMEOUT(!notice || !notice->isVisible(), kScreenWaitMs);
        } else {
            QTRY_COMPARE_WITH_TIMEOUT(
                m_folders.opened,
                QList<QUrl>{QUrl::fromLocalFile(NoticeFolderOf(QLatin1String(kFolderLine)))}, kScreenWaitMs);
        }
        // The dialog stays modal over the program's windows, and the notice took no activation.
        QCOMPARE(QApplication::activeModalWidget(), modal.get());
        QVERIFY(!notice || !notice->isActiveWindow());
    }

    // A busy machine handles the pointer's events late: the notice's time runs out (its stay and close
    // timers fire) while the X server has the pointer on it, its arrival not yet handled. The notice
    // stays, whole, so that the click made there lands (the folder opens); with the pointer elsewhere it
    // goes as ever.
    void theTimeRunningOutUnderThePointerKeepsTheNotice_data()
    {
        QTest::addColumn<bool>("onTheNotice");
        QTest::newRow("the pointer's arrival not handled") << true;
        QTest::newRow("the pointer elsewhere") << false;
    }
    void theTimeRunningOutUnderThePointerKeepsTheNotice()
    {
        QFETCH(bool, onTheNotice);
        m_folders.opened.clear();
        QVERIFY(PointerTo(m_main->geometry().topLeft() + QPoint(200, 200))); // on the page

        QPointer<CHintDialog> notice = RaiseNotice(m_main.get(), QStringLiteral("folder"));
        QVERIFY(QTest::qWaitForWindowExposed(notice, kScreenWaitMs));
        notice->slideAnimation()->setCurrentTime(notice->slideAnimation()->duration());
        QAbstractButton* folder = ButtonFor(notice, QStringLiteral("folder"));
        QVERIFY(folder && folder->isVisible());
        if (onTheNotice)
            QVERIFY(PointerTo(folder->mapToGlobal(folder->rect().center())));
        QVERIFY(QMetaObject::invokeMethod(notice->stayTimer(), "timeout"));
        QVERIFY(QMetaObject::invokeMethod(notice->closeTimer(), "timeout"));
        if (!onTheNotice) {
            QVERIFY(!notice || !notice->isVisible());
            return;
        }
        QVERIFY(notice && notice->isVisible());
        QCOMPARE(notice->windowOpacity(), 1.0);
        QVERIFY(QProcess::execute(QStringLiteral("xdotool"), {"click", "1"}) == 0);
        QTRY_COMPARE_WITH_TIMEOUT(
            m_folders.opened, QList<QUrl>{QUrl::fromLocalFile(NoticeFolderOf(QLatin1String(kFolderLine)))},
            kScreenWaitMs);
    }

    // A person's slow click on "No longer remind" while the notice still slides into the corner: the
    // pointer is pressed on the button, held as a person holds it, and released where it was pressed.
    // The notice holds still under the pressed pointer, so the release lands on the button and the
    // click takes. The slide is slowed so that the notice moves by little before the press and by
    // more than half the button's height while the button is held.
    void aSlowClickWhileTheNoticeSlidesTakes()
    {
        auto* notice = new CHintDialog;
        notice->addHint(QStringLiteral("Memory high"), 2);
        QSignalSpy remind(notice, &CHintDialog::sig_hintbutton_click);
        notice->myShow();
        QPropertyAnimation* slide = notice->slideAnimation();
        QCOMPARE(slide->state(), QAbstractAnimation::Running);
        QVERIFY(QTest::qWaitForWindowExposed(notice, kScreenWaitMs));
        // The operator's pointer rests on it: no timer ends it meanwhile.
        notice->stayTimer()->stop();
        notice->closeTimer()->stop();
        auto* button = notice->findChild<QPushButton*>(QStringLiteral("hintRemindButton"));
        QVERIFY(button);
        // The first moment of the slide with the whole button on the screen; from there the notice
        // slides the rest of its way at 8 pixels a second.
        const int toRise = SlowTheSlideOnceShown(notice, button, 125);
        QVERIFY2(toRise > button->height() / 2, qPrintable(QString::number(toRise)));
        const QPoint at = button->mapToGlobal(button->rect().center());
        QProcess person;
        person.start(QStringLiteral("xdotool"),
                     {QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y()),
                      QStringLiteral("mousedown"), QStringLiteral("1"), QStringLiteral("sleep"),
                      QStringLiteral("3"), QStringLiteral("mouseup"), QStringLiteral("1")});
        QVERIFY(person.waitForStarted(5000));
        QVERIFY(QTest::qWaitFor([&] { return person.state() == QProcess::NotRunning; }, 30000));
        QCOMPARE(person.exitCode(), 0);
        QTRY_COMPARE_WITH_TIMEOUT(remind.size(), 1, kScreenWaitMs);
    }
};

QTEST_MAIN(TstNoticeModal)
#include "tst_notice_modal.moc"
