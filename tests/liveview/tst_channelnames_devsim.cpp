// Channel names end to end, under Xvfb against devsim's default fleet with a 20-channel NVR: the live
// page's device tree opens the channel-name editor for the NVR ("LiveView.Refresh ChanName"), the
// editor fills with the device's names, the operator renames a channel on each of its two pages and
// presses OK; the tree shows the new names and the device holds them (command 31, in its code page).
// Then the program ends and a second run of it (this binary again, in a child process, on the same
// installation and the same running devsim, in the light skin) shows the names in its tree as the
// device reports them at login, and in the editor. Screenshots of the editor and the tree are checked
// by their pixels and left beside the test binary (channelnames_devsim_<skin>.png).
#include "HeldLoadMonitor.h"
#include "TestPaths.h"
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QSettings>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QtTest>
#include <memory>

#include "AdminSession.h"
#include "CAppContext.h"
#include "CChannelNameWidget.h"
#include "CDataManager.h"
#include "CDeviceTreeWidget.h"
#include "CGuiCenter.h"
#include "CInitLanguage.h"
#include "CLiveViewWidget.h"
#include "COrganizationswnd.h"
#include "CRealPlayHandle.h"
#include "DevsimFleet.h"
#include "DevsimProcess.h"
#include "FatherTabWidget.h"
#include "LibrarySettings.h"
#include "ProgramDir.h"
#include "ProgramStart.h"
#include "ScratchTree.h"
#include "SkinShots.h"
#include "StartupSteps.h"
#include "TestWaits.h"
#include "TreeItemRecord.h"
#include "TreeMenuPort.h"
#include "TreeMenuRules.h"

namespace {
const QString kDist = (TestPaths::BinDir() + QStringLiteral("/.."));
// Set in the second run: the installation folder the first run made.
const char kRestartTree[] = "ZORVIK_CHNAMES_TREE";
const int kNvr = 1; // the demo data's NVR
const int kNvrChannels = 20;
const QString kGate = QStringLiteral("Front Gate");   // channel 2 (first page)
const QString kDock = QStringLiteral("Loading Dock"); // channel 18 (second page)
} // namespace

class TstChannelNamesDevsim : public QObject {
    Q_OBJECT

    std::unique_ptr<ScratchTree> tree;
    QString root;
    DevsimProcess sim;
    std::unique_ptr<FatherTabWidget> window;
    CLiveViewWidget* page = nullptr;
    bool secondRun = false;

    COrganizationswnd* Tree() { return page->DeviceTree(); }
    QTreeWidgetItem* Item(int kind, int channel)
    {
        for (QTreeWidgetItemIterator it(Tree()->Devicetree); *it; ++it) {
            const TreeItemRecord* r = TreeRecordOf(*it);
            if (r && r->nKind == kind && r->nId == kNvr && (kind != kTreeChannel || r->nChannel == channel))
                return *it;
        }
        return nullptr;
    }
    QString Label(int channel)
    {
        QTreeWidgetItem* item = Item(kTreeChannel, channel);
        return item ? item->text(0) : QString();
    }

    // The device's menu with "LiveView.Refresh ChanName" chosen, as the operator picks it.
    void OpenEditorFromTheMenu()
    {
        TreeMenuPort port = ProgramTreeMenuPort();
        port.runMenu = [](QMenu& menu) {
            for (QAction* a : menu.actions())
                if (a->data().toInt() == kMenuRefreshChanName)
                    emit menu.triggered(a);
        };
        SetTreeMenuPort(port);
        QTreeWidgetItem* nvr = Item(kTreeDevice, 0);
        QVERIFY(nvr);
        Tree()->Devicetree->setCurrentItem(nvr);
        Tree()->slot_rightclick(Tree()->Devicetree->currentIndex());
        SetTreeMenuPort(ProgramTreeMenuPort());
    }

    // The editor with its places readable in the skin: the first `places` name edits show ink, the
    // others (disabled) none.
    QImage GrabEditor(CChannelNameWidget* editor, const SkinRow& skin, int places)
    {
        QImage shot;
        (void)QTest::qWaitFor(
            [&] {
                shot = GrabScreen(editor);
                if (shot.isNull() || Distance(shot.pixel(6, 6), skin.titleBar) >= 12)
                    return false;
                for (int p = 0; p < places; ++p) {
                    const QRect edit = RectIn(editor->m_edits[p], editor);
                    const QRgb field = shot.pixel(edit.right() - 4, edit.center().y());
                    if (PixelsUnlike(shot, edit.adjusted(2, 2, -2, -2), field, 150) < 8)
                        return false;
                }
                for (int p = places; p < ChannelNameRules::kPlaces; ++p)
                    if (DistinctColours(shot, RectIn(editor->m_edits[p], editor).adjusted(3, 3, -3, -3)) != 1)
                        return false;
                return true;
            },
            kScreenWaitMs);
        return shot;
    }

    // The tree's item shows its label in ink on the screen (waits for the screen to show it).
    bool ItemInked(QTreeWidgetItem* item)
    {
        QTreeWidget* t = item->treeWidget();
        t->scrollToItem(item);
        return QTest::qWaitFor(
            [&] {
                const QRect r = t->visualItemRect(item);
                const QImage shot = GrabArea(t->viewport());
                const QRgb behind = shot.pixel(qBound(0, r.right() - 2, shot.width() - 1), r.center().y());
                return PixelsUnlike(shot, r, behind, 200) >= 10;
            },
            10000);
    }

    void StartProgram(int style)
    {
        {
            QSettings config(root + QStringLiteral("/Organization/Config.ini"), QSettings::IniFormat);
            config.setValue(QStringLiteral("System/Language"), QStringLiteral("English"));
            config.setValue(QStringLiteral("style/style"), style);
            config.setValue(QStringLiteral("Basic/Init"), 1);
            config.setValue(QStringLiteral("Basic/RecoverPreview"), QStringLiteral("false"));
            config.setValue(QStringLiteral("Alarm/EventDialog"), QStringLiteral("false"));
        }
        RegisterRecordTypes();
        StartAdminSession(root + QStringLiteral("/bin"), root + QStringLiteral("/Organization/Config.ini"));
        qApp->setStyleSheet(ProgramStyleSheet(CAppContext::GetInstance())); // as the program's start does
        window = std::make_unique<FatherTabWidget>();
        HoldLoadMonitor(*window);
        window->resize(1280, 860);
        window->move(0, 0);
        window->RestoreStartPage();
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get(), kScreenWaitMs));
        page = qobject_cast<CLiveViewWidget*>(CGuiCenter::GetInstance()->GetLiveViewWidget(0));
        QVERIFY(page && page->DeviceTree());
        // The NVR logs in and shows its twenty channels.
        QTRY_VERIFY_WITH_TIMEOUT(Item(kTreeChannel, kNvrChannels - 1) != nullptr, kScreenWaitMs);
    }

private slots:
    void initTestCase()
    {
        QGuiApplication::setQuitOnLastWindowClosed(false);
        secondRun = qEnvironmentVariableIsSet(kRestartTree);
        if (secondRun) {
            root = qEnvironmentVariable(kRestartTree);
            OverrideProgramDir(root + QStringLiteral("/bin"));
            StartProgram(kSkins[1].style);
            return;
        }
        tree = std::make_unique<ScratchTree>();
        root = tree->Root();
        LinkProgramFiles(*tree);
        QVERIFY2(sim.start(DevsimFleetText(kNvrChannels)), qPrintable(sim.error()));
        const QByteArray xml = DemoDataForSim(kDist + QStringLiteral("/Organization/data.xml"), sim);
        QVERIFY(!xml.isEmpty());
        tree->Write(QStringLiteral("Organization/data.xml"), xml);
        StartProgram(kSkins[0].style);
    }

    void cleanupTestCase()
    {
        if (window) {
            CRealPlayHandle::GetInstance()->CloseAllLiveViews();
            window.reset();
        }
        if (secondRun)
            OverrideProgramDir(QString());
        else
            sim.stop();
        tree.reset();
    }

    void renameTwoChannels()
    {
        if (secondRun)
            QSKIP("the first run renames");
        QCOMPARE(Label(1), QStringLiteral("Camera 02"));
        OpenEditorFromTheMenu();
        CChannelNameWidget* editor = Tree()->ChannelNameEditor();
        QVERIFY(editor->isVisible());
        QTRY_VERIFY_WITH_TIMEOUT(editor->m_btnOK->isEnabled(), kScreenWaitMs);
        QCOMPARE(editor->DeviceId(), kNvr);
        QCOMPARE(editor->m_edits[1]->text(), QStringLiteral("Camera 02"));
        QVERIFY(editor->m_btnNext->isVisible() && editor->m_btnNext->isEnabled());

        editor->m_edits[1]->selectAll();
        QTest::keyClicks(editor->m_edits[1], kGate);
        QTest::mouseClick(editor->m_btnNext, Qt::LeftButton);
        QCOMPARE(editor->m_labels[1]->text(), QStringLiteral("18"));
        editor->m_edits[1]->selectAll();
        QTest::keyClicks(editor->m_edits[1], kDock);
        const QImage shot = GrabEditor(editor, kSkins[0], kNvrChannels - 16);
        QVERIFY2(!shot.isNull(), "the editor is not painted readable in the dark skin");
        shot.save(ShotPath(QStringLiteral("channelnames_devsim_dark")));
        QTest::mouseClick(editor->m_btnOK, Qt::LeftButton);
        QVERIFY(!editor->isVisible());

        // The tree relabels from the written names; the device holds them in its code page.
        QTRY_COMPARE_WITH_TIMEOUT(Label(1), kGate, kScreenWaitMs);
        QCOMPARE(Label(17), kDock);
        QCOMPARE(Label(0), QStringLiteral("Camera 01"));
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                const QString answer = sim.control(QStringLiteral("getrecord Demo_NVR 31 -1"));
                const QByteArray names = QByteArray::fromHex(answer.mid(3).toLatin1());
                return names.size() == 2048 &&
                       names.mid(64, 64) == kGate.toLatin1().leftJustified(64, '\0') &&
                       names.mid(17 * 64, 64) == kDock.toLatin1().leftJustified(64, '\0') &&
                       names.mid(0, 10) == QByteArray("Camera 01\0", 10);
            }(),
            kScreenWaitMs);
        QVERIFY(ItemInked(Item(kTreeChannel, 1)) && ItemInked(Item(kTreeChannel, 17)));
        GrabScreen(window.get()).save(ShotPath(QStringLiteral("channelnames_devsim_dark_tree")));
    }

    // The program ends; its second run on the same installation and device shows the names.
    void namesAfterRestart()
    {
        if (secondRun) {
            QTRY_COMPARE_WITH_TIMEOUT(Label(1), kGate, kScreenWaitMs);
            QCOMPARE(Label(17), kDock);
            QVERIFY(ItemInked(Item(kTreeChannel, 1)));
            GrabScreen(window.get()).save(ShotPath(QStringLiteral("channelnames_devsim_light_tree")));
            OpenEditorFromTheMenu();
            CChannelNameWidget* editor = Tree()->ChannelNameEditor();
            QTRY_VERIFY_WITH_TIMEOUT(editor->m_btnOK->isEnabled(), kScreenWaitMs);
            QCOMPARE(editor->m_edits[1]->text(), kGate);
            const QImage shot = GrabEditor(editor, kSkins[1], 16);
            QVERIFY2(!shot.isNull(), "the editor is not painted readable in the light skin");
            shot.save(ShotPath(QStringLiteral("channelnames_devsim_light")));
            QTest::mouseClick(editor->m_btnCancel, Qt::LeftButton);
            return;
        }
        CRealPlayHandle::GetInstance()->CloseAllLiveViews();
        window.reset(); // the program ends
        QProcess second;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QLatin1String(kRestartTree), root);
        second.setProcessEnvironment(env);
        second.setProcessChannelMode(QProcess::MergedChannels);
        second.start(QCoreApplication::applicationFilePath(), {QStringLiteral("namesAfterRestart")});
        QVERIFY(second.waitForStarted(kScreenWaitMs));
        const bool ended =
            QTest::qWaitFor([&] { return second.state() == QProcess::NotRunning; }, 4 * kScreenWaitMs);
        const QByteArray output = second.readAll();
        if (!ended)
            second.kill();
        const bool passed = ended && second.exitStatus() == QProcess::NormalExit && second.exitCode() == 0;
        if (!passed) // what the second run said, whole
            for (const QByteArray& line : output.split('\n'))
                if (!line.contains("logic module"))
                    qWarning().noquote() << QString::fromUtf8(line);
        QVERIFY2(passed, "the second run failed (its output is above)");
    }
};

QTEST_MAIN(TstChannelNamesDevsim)
#include "tst_channelnames_devsim.moc"
