// The program's notices that name files, on a real X server (at 1920x1080, and at 1366x768 as
// tst_name_wrap_1366), in both skins and both languages, with the program's texts and style sheet: the
// start's notice of an unreadable alarmlink.xml (alone, and with an unreadable data.xml) and the exit
// box naming files it could not write break a file's name only after its "_", "/", "-" or ".", and
// every line fits the box. The start notice is saved beside the binary as
// start_notice_<language>_<skin>_<row>.png for a look by eye.
#include <QLabel>
#include <QtTest>

#include "AdminRights.h"
#include "BoxAnswerer.h"
#include "CAppContext.h"
#include "CDataManager.h"
#include "CInformation.h"
#include "LabelLines.h"
#include "LanguageTree.h"
#include "LogicTestData.h"
#include "ProgramStart.h"
#include "SkinShots.h"

namespace {

// The box's wrapped text: every line inside the label, the label as high as its lines, and the names
// broken only where a name may break.
QString BoxFault(CInformation* box, const QStringList& names)
{
    const auto* label = box->findChild<QLabel*>(QStringLiteral("labtext"));
    if (!label)
        return QStringLiteral("no text label");
    if (label->heightForWidth(label->width()) > label->height())
        return QStringLiteral("the text is cut");
    return NameBreakFault(LabelLines(label), names);
}

} // namespace

class TstNameWrap : public QObject {
    Q_OBJECT
private slots:
    void init() { HoldAllMenuRights(); }

    void fileNamesBreakOnlyWhereTheyMay_data()
    {
        QTest::addColumn<int>("skinIndex");
        QTest::addColumn<QByteArray>("language");
        QTest::addColumn<QString>("notice");
        QTest::addColumn<QStringList>("names");
        // The start notice of alarmlink.xml alone, with data.xml's line, and the exit box.
        const struct {
            const char* notice;
            QStringList names;
        } notices[] = {{"alarmlink", {"alarmlink.xml"}},
                       {"both", {"alarmlink.xml"}},
                       {"exit", {"alarmlink.xml", "backupPeriod.xml", "data.xml"}}};
        for (int s = 0; s < int(std::size(kSkins)); ++s)
            for (const char* language : {"English", "Chinese"})
                for (const auto& n : notices)
                    QTest::addRow("%s, %s, %s", kSkins[s].name, language, n.notice)
                        << s << QByteArray(language) << QString::fromLatin1(n.notice) << n.names;
    }
    void fileNamesBreakOnlyWhereTheyMay()
    {
        QFETCH(int, skinIndex);
        QFETCH(QByteArray, language);
        QFETCH(QString, notice);
        QFETCH(QStringList, names);
        const SkinRow& skin = kSkins[skinIndex];
        LanguageTree tree(skin.style, language);
        qApp->setStyleSheet(ProgramStyleSheet(CAppContext::GetInstance()));
        QString fault = QStringLiteral("no box");
        if (notice == QLatin1String("exit")) {
            // The box TellUnwrittenFiles shows, with its text.
            QList<UnwrittenFiles::Entry> entries;
            for (const QString& name : names)
                entries << UnwrittenFiles::Entry{tree.Tree().Path(QStringLiteral("Organization/") + name),
                                                 QStringLiteral("No space left on device")};
            CInformation box;
            box.showCancel();
            box.setText(UnwrittenFilesText(entries));
            box.show();
            QVERIFY(QTest::qWaitForWindowExposed(&box));
            fault = BoxFault(&box, names);
        } else {
            tree.Tree().Write(QStringLiteral("Organization/data.xml"),
                              notice == QLatin1String("both") ? QByteArray(kRootOnlyDataXml).left(60)
                                                              : QByteArray(kRootOnlyDataXml));
            tree.Tree().Write(QStringLiteral("Organization/alarmlink.xml"),
                              QByteArray("<?xml version=\"1.0\"?>\n<AlarmLink>\n<AlarmDevice \x01"));
            CDataManager* mgr = CDataManager::GetInstance();
            mgr->currentUserName = QStringLiteral("admin");
            mgr->LoadAll();
            QVERIFY(mgr->IsAlarmLinkFileDamaged());
            BoxAnswerer boxes({true}, [&](CInformation* box) {
                if (!QTest::qWaitForWindowExposed(box))
                    return;
                box->repaint();
                GrabScreen(box).save(ShotPath(
                    QStringLiteral("start_notice_%1_%2_%3")
                        .arg(QString::fromLatin1(language).toLower(), QLatin1String(skin.name), notice)));
                fault = BoxFault(box, names);
            });
            ShowDamagedStoreFiles();
            QCOMPARE(boxes.texts.size(), 1);
        }
        QVERIFY2(fault.isEmpty(), qPrintable(fault));
    }
};

QTEST_MAIN(TstNameWrap)
#include "tst_name_wrap.moc"
