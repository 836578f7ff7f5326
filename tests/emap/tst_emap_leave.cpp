// The E-Map page holding an edit not yet saved (a picture added to the catalogue, the view's change
// mark set), left in the administrator's main window on a real X server on each road: its tab switched
// away from, its tab closed, the program's exit, switch user, the restart after a setting. Each road
// asks the page's question once; OK writes the edit into map.info, Cancel drops it from the page, and
// the file keeps what it had.
#include <QFile>
#include <QtTest>
#include <memory>
#include <tinyxml2.h>

#include "AdminMainWindow.h"
#include "AppRestart.h"
#include "BoxAnswerer.h"
#include "CEMapEditPage.h"
#include "CGuiCenter.h"
#include "CInitLanguage.h"
#include "CTitleBar.h"
#include "EmapFile.h"
#include "FatherTabWidget.h"
#include "SkinShots.h"
#include "TestWaits.h"

namespace {

const char kQuestion[] = "Emap.The map setting has changed,do you want to save now?";

bool HasPicture(const EmapDocument* document, const QString& name)
{
    for (const tinyxml2::XMLElement* img = document->ImgInfo()->FirstChildElement("IMG"); img;
         img = img->NextSiblingElement("IMG"))
        if (EmapText(img, "name") == name)
            return true;
    return false;
}

QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

class TstEmapLeave : public QObject {
    Q_OBJECT

    std::unique_ptr<LanguageTree> m_tree;
    std::unique_ptr<FatherTabWidget> m_window;

    CEMapEditPage* Page() const
    {
        return qobject_cast<CEMapEditPage*>(CGuiCenter::GetInstance()->PeekPage(CGuiCenter::kEmap));
    }

private slots:
    void initTestCase()
    {
        QGuiApplication::setQuitOnLastWindowClosed(false);
        m_tree = std::make_unique<LanguageTree>(1, "English", "[Login]\nFirst=false\n[Basic]\nInit=0\n");
        QVERIFY(DressApplication());
        m_window = AdminMainWindow(*m_tree);
        m_window->AddHomeTab();
        // Switch user would start the program again: the test stops at the title bar's steps.
        QObject::disconnect(m_window->TitleBar(), &CTitleBar::sig_SwitchUser, nullptr, nullptr);
    }

    void cleanupTestCase()
    {
        m_window.reset();
        m_tree.reset();
    }

    void leftWithUnsavedEdits_data()
    {
        QTest::addColumn<QString>("road");
        QTest::addColumn<bool>("save");
        for (const char* road : {"tab switched", "tab closed", "exit", "switch user", "restart"}) {
            QTest::addRow("%s, saved", road) << QString::fromLatin1(road) << true;
            QTest::addRow("%s, dropped", road) << QString::fromLatin1(road) << false;
        }
    }

    void leftWithUnsavedEdits()
    {
        QFETCH(QString, road);
        QFETCH(bool, save);
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get(), kScreenWaitMs));
        m_window->slot_TabOpen(kTabEmap, 1);
        CEMapEditPage* page = Page();
        QVERIFY(page);
        QTRY_VERIFY_WITH_TIMEOUT(page->isVisible(), kScreenWaitMs);
        QVERIFY(!page->isChanged());

        const QByteArray before = ReadAll(EmapFilePath());
        const QString name = QStringLiteral("plan %1").arg(QString::fromLatin1(QTest::currentDataTag()));
        QVERIFY(page->document()->AddPicture(name, QStringLiteral("floor.png"), QString()));
        page->onMapChanged(); // as the view marks an edit

        // The restart's own question comes first and is accepted.
        BoxAnswerer answerer(road == QLatin1String("restart") ? QList<bool>{true, save} : QList<bool>{save});
        if (road == QLatin1String("tab switched")) {
            m_window->AddHomeTab();
        } else if (road == QLatin1String("tab closed")) {
            m_window->RemoveSubTabSlot(m_window->indexOf(page));
        } else if (road == QLatin1String("exit")) {
            m_window->on_closeBtn_clicked(false, true);
        } else if (road == QLatin1String("switch user")) {
            m_window->TitleBar()->SwitchUserConfirmed();
        } else {
            AppRestartActions actions(nullptr, m_window.get());
            QVERIFY(actions.ConfirmRestart());
        }
        const QString question = Translate(kQuestion);
        QTRY_VERIFY_WITH_TIMEOUT(answerer.texts.contains(question), kScreenWaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(!page->isChanged(), kScreenWaitMs);
        QCoreApplication::processEvents(); // a second question would come with the events now due
        QCOMPARE(answerer.texts.count(question), 1);

        const QByteArray after = ReadAll(EmapFilePath());
        QCOMPARE(after.contains(name.toUtf8()), save);
        QCOMPARE(HasPicture(page->document(), name), save);
        if (!save)
            QCOMPARE(after, before);
    }
};

QTEST_MAIN(TstEmapLeave)
#include "tst_emap_leave.moc"
