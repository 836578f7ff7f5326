// The workspace files: round trips, damaged and hand-edited files, and the rules that decide what is
// reopened.
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "PagePersistence.h"
#include "XmlStoreFile.h"

using namespace PagePersistence;

// Registers std::vector<int> with the meta-type system so that the data columns firstTabs and tabs
// can be declared with addColumn and read back with QFETCH.
Q_DECLARE_METATYPE(std::vector<int>)

namespace {
// This XML declaration goes in front of every document that LastPageXml and PreviewXml build, so
// the parsers are given a complete document.
const char kHead[] = R"(<?xml version="1.0" encoding="UTF-8" standalone=""?>)";

// An empty body gives a LastPage root with no pages, which the "root, no page" row expects to read
// as kStoreOk with nothing in it.
QByteArray LastPageXml(const char* body)
{
    return QByteArray(kHead) + "<LastPage>" + body + "</LastPage>";
}
// The monitor's attributes are passed in as raw text, so a row can leave out ScreenNumber.
QByteArray PreviewXml(const char* monitorAttrs, const char* windows)
{
    return QByteArray(kHead) + "<preview><monitor " + monitorAttrs + ">" + windows + "</monitor></preview>";
}
// Builds one self-closing Wnd element. The status defaults to 1, the value the restore test treats
// as playing.
QByteArray Wnd(int wndNo, int devId, int channel, int status = 1)
{
    return QStringLiteral(R"(<Wnd WndNo="%1" RealPlayType="1" DevID="%2" ChannelNo="%3" PlayStatus="%4" )"
                          R"(ShowType="0" NerverFocus="0"/>)")
        .arg(wndNo)
        .arg(devId)
        .arg(channel)
        .arg(status)
        .toUtf8();
}
} // namespace

class TstPagePersistence : public QObject {
    Q_OBJECT

private slots:
    void lastPageRoundTrip()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("LastPage.xml"));
        // The first page has a negative Y and three tabs, and the second has one tab. Reading back
        // has to keep both the signs and the order of the tabs.
        const std::vector<SavedPage> pages = {{kMainWindow, 1, 15, -20, {2, 7, 0}}, {16, 0, 300, 400, {12}}};
        QVERIFY(WriteLastPage(path, pages));
        std::vector<SavedPage> back;
        QCOMPARE(ReadLastPage(path, &back), kStoreOk);
        QVERIFY(back == pages);
        QVERIFY(dir.isValid() && QDir(dir.path()).entryList(QDir::Files).size() == 1); // no temporary left
    }

    void previewRoundTrip()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("preview.xml"));
        SavedPreview preview;
        preview.screenNumber = 13;
        preview.tour = true;
        preview.planId = QStringLiteral("4");
        // The second window holds device id -1 in its third field, at the edge of the 75 window
        // numbers (0 to 74) that the reading rows accept.
        preview.windows = {{0, 1, 5, 0, 1, 0}, {74, 2, -1, 3, 1, 1}}; // device id written unsigned
        QVERIFY(WritePreview(path, preview));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // -1 stored as an unsigned 32-bit number is 2^32 - 1 = 4294967295. The comparison of the
        // windows below then shows that reading turns it back into -1.
        QVERIFY(file.readAll().contains(R"(DevID="4294967295")"));
        SavedPreview back;
        QCOMPARE(ReadPreview(path, &back), kStoreOk);
        QCOMPARE(back.screenNumber, 13);
        QVERIFY(back.tour);
        QCOMPARE(back.planId, QStringLiteral("4"));
        QVERIFY(back.windows == preview.windows);
    }

    void failedWriteKeepsTheOldFile()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("LastPage.xml"));
        QVERIFY(WriteLastPage(path, {{kMainWindow, 0, 0, 0, {2}}}));
        // The folder "missing" does not exist, so this write has to return false. After it, the
        // file written before must still read back with its single page.
        QVERIFY(!WriteLastPage(dir.filePath(QStringLiteral("missing/LastPage.xml")), {}));
        std::vector<SavedPage> back;
        QCOMPARE(ReadLastPage(path, &back), kStoreOk);
        QCOMPARE(back.size(), size_t(1));
    }

    void lastPageReading_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<int>("result");
        QTest::addColumn<QList<int>>("pageNumbers");
        QTest::addColumn<std::vector<int>>("firstTabs");
        QTest::newRow("empty") << QByteArray() << kStoreFileError << QList<int>{} << std::vector<int>{};
        // The head is 52 bytes and the root tag is 10, so left(80) keeps only 18 bytes of the Page
        // tag ("<Page No=\"-1\" Curr"). The text ends inside an attribute and the root is never
        // closed.
        QTest::newRow("truncated") << LastPageXml(R"(<Page No="-1" Current="0" X="0" Y="0">)").left(80)
                                   << kStoreFileError << QList<int>{} << std::vector<int>{};
        // The text is well-formed XML but has the wrong root, so the result is kStoreNoRoot rather
        // than a file error.
        QTest::newRow("other root") << QByteArray("<preview/>") << kStoreNoRoot << QList<int>{}
                                    << std::vector<int>{};
        QTest::newRow("root, no page") << LastPageXml("") << kStoreOk << QList<int>{} << std::vector<int>{};
        // Pages -2 and 17 are dropped and 16 is kept, while the other rows keep -1. A dropped page
        // does not stop the reading of the pages after it.
        QTest::newRow("window numbers out of range")
            << LastPageXml(R"(<Page No="-2" Current="0" X="0" Y="0"><Tab tabType="2"/></Page>)"
                           R"(<Page No="17" Current="0" X="0" Y="0"><Tab tabType="2"/></Page>)"
                           R"(<Page No="16" Current="0" X="0" Y="0"><Tab tabType="7"/></Page>)")
            << kStoreOk << QList<int>{16} << std::vector<int>{7};
        // A page that lacks Y, and a page whose No is not a number, are each skipped on their own.
        // The third page still comes through.
        QTest::newRow("page without its numbers")
            << LastPageXml(R"(<Page No="-1" Current="0" X="0"><Tab tabType="2"/></Page>)"
                           R"(<Page No="x" Current="0" X="0" Y="0"><Tab tabType="2"/></Page>)"
                           R"(<Page No="2" Current="0" X="1" Y="1"><Tab tabType="9"/></Page>)")
            << kStoreOk << QList<int>{2} << std::vector<int>{9};
        // Type 3 is dropped even though 0, 2 and 9 pass elsewhere, so a type is kept only if it is
        // a known one, not just because it lies inside a range. The kept tabs stay in file order.
        QTest::newRow("unknown tabs skipped")
            << LastPageXml(R"(<Page No="-1" Current="0" X="0" Y="0"><Tab tabType="3"/><Tab tabType="2"/>)"
                           R"(<Tab tabType="99"/><Tab/><Tab tabType="-1"/><Tab tabType="0"/></Page>)")
            << kStoreOk << QList<int>{-1} << std::vector<int>{2, 0};
    }
    void lastPageReading()
    {
        QFETCH(QByteArray, text);
        QFETCH(int, result);
        QFETCH(QList<int>, pageNumbers);
        QFETCH(std::vector<int>, firstTabs);
        std::vector<SavedPage> pages;
        QCOMPARE(ParseLastPage(text, &pages), result);
        QList<int> numbers;
        for (const SavedPage& p : pages)
            numbers << p.no;
        QCOMPARE(numbers, pageNumbers);
        // Only the first page's tabs are compared. Rows that yield no pages skip this check.
        if (!pages.empty())
            QVERIFY(pages[0].tabTypes == firstTabs);
    }

    void previewReading_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<int>("result");
        QTest::addColumn<QList<int>>("windows");
        QTest::newRow("garbage") << QByteArray("\x01<<") << kStoreFileError << QList<int>{};
        // The root is right but there is no monitor element, which is reported as a missing
        // attribute.
        QTest::newRow("no monitor") << QByteArray("<preview><Wnd/></preview>") << kStoreNoAttribute
                                    << QList<int>{};
        // Without ScreenNumber the whole read fails, and none of the windows are returned, not
        // even the valid one.
        QTest::newRow("no screen number")
            << PreviewXml(R"(bProj="0")", Wnd(0, 1, 0)) << kStoreNoAttribute << QList<int>{};
        // Window numbers -1 and 75 are dropped and 3 is kept.
        QTest::newRow("window numbers out of range")
            << PreviewXml(R"(ScreenNumber="1")", Wnd(-1, 1, 0) + Wnd(75, 1, 0) + Wnd(3, 1, 0)) << kStoreOk
            << QList<int>{3};
        // The first window has no DevID and is skipped. The window after it is still read.
        QTest::newRow("window without device")
            << PreviewXml(R"(ScreenNumber="1")",
                          R"(<Wnd WndNo="1" RealPlayType="1" ChannelNo="0" PlayStatus="1"/>)" + Wnd(2, 1, 0))
            << kStoreOk << QList<int>{2};
    }
    void previewReading()
    {
        QFETCH(QByteArray, text);
        QFETCH(int, result);
        QFETCH(QList<int>, windows);
        SavedPreview preview;
        QCOMPARE(ParsePreview(text, &preview), result);
        QList<int> numbers;
        for (const SavedWindow& w : preview.windows)
            numbers << w.wndNo;
        QCOMPARE(numbers, windows);
    }

    void replayKeepsTheCurrentTab_data()
    {
        QTest::addColumn<std::vector<int>>("tabs");
        QTest::addColumn<int>("current");
        QTest::addColumn<int>("expected");
        // The row names treat 10 as the device configuration tab that the opener below refuses.
        // For {2, 10, 7} with current 2, the opener opens 2 and 7, so the saved current tab 7 ends
        // up at index 1.
        QTest::newRow("device configuration before the current") << std::vector<int>{2, 10, 7} << 2 << 1;
        QTest::newRow("device configuration after the current") << std::vector<int>{2, 7, 10} << 1 << 1;
        // When the current tab itself is refused, the tab opened before it (index 0) becomes the
        // result. If every tab is refused, the result is -1.
        QTest::newRow("the current refused") << std::vector<int>{2, 10} << 1 << 0;
        QTest::newRow("all refused") << std::vector<int>{10, 10} << 0 << -1;
        QTest::newRow("nothing refused") << std::vector<int>{2, 5} << 1 << 1;
    }
    void replayKeepsTheCurrentTab()
    {
        QFETCH(std::vector<int>, tabs);
        QFETCH(int, current);
        QFETCH(int, expected);
        SavedPage page{kMainWindow, current, 0, 0, tabs};
        std::vector<int> opened;
        const int got = ReplayTabs(page, [&opened](int type) {
            if (type == kDeviceCfgTab)
                return false;
            opened.push_back(type);
            return true;
        });
        QCOMPARE(got, expected);
        // A refused current tab has no opened counterpart to compare with. In every other case,
        // the tab at the returned index is the saved current type.
        if (tabs[size_t(current)] != kDeviceCfgTab) // the saved current tab stays current
            QCOMPARE(opened[size_t(got)], tabs[size_t(current)]);
    }

    void windowWithoutRightIsSkippedNotEndingTheWalk()
    {
        SavedPreview preview;
        preview.windows = {{0, 1, 1, 0, 1, 0},
                           {1, 1, 2, 0, 1, 0},
                           {2, 1, 3, 0, 1, 0},
                           {3, 1, 4, 0, 0, 0},
                           {4, 1, 5, 0, 1, 0}};
        auto noDevice2 = [](int devId, int) { return devId != 2; };
        QList<int> restored;
        // With 75 panes: window 1 has device 2, which the check refuses, and window 3 has status
        // 0. Both are skipped and the walk goes on to 4, giving 0, 2 and 4.
        for (const SavedWindow& w : WindowsToRestore(preview, 75, noDevice2))
            restored << w.wndNo;
        QCOMPARE(restored, (QList<int>{0, 2, 4})); // 1 lacks the right, 3 was not playing
        restored.clear();
        // With 2 panes the result holds a single window. A negative pane count gives none.
        for (const SavedWindow& w : WindowsToRestore(preview, 2, noDevice2))
            restored << w.wndNo;
        QCOMPARE(restored, QList<int>{0}); // only as many as the panes
        QVERIFY(WindowsToRestore(preview, -1, noDevice2).empty());
    }

    void tourPlan_data()
    {
        QTest::addColumn<bool>("tour");
        QTest::addColumn<QString>("planId");
        QTest::addColumn<int>("expected");
        // A plan number comes back only when the tour runs and the id is numeric. An empty id, a
        // stopped tour or a non-numeric id all give -1.
        QTest::newRow("running") << true << "4" << 4;
        QTest::newRow("empty id") << true << "" << -1;
        QTest::newRow("not running") << false << "4" << -1;
        QTest::newRow("not a number") << true << "x" << -1;
    }
    void tourPlan()
    {
        QFETCH(bool, tour);
        QFETCH(QString, planId);
        QFETCH(int, expected);
        SavedPreview preview;
        preview.tour = tour;
        preview.planId = planId;
        QCOMPARE(WantedTourPlan(preview), expected);
    }
};

// No GUI application object is created; the tests only parse text and write files.
QTEST_GUILESS_MAIN(TstPagePersistence)
#include "tst_pagepersistence.moc"
