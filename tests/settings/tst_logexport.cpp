// The log viewer's rules without widgets: header texts made valid XML names, text XML cannot carry,
// the export document read back with tinyxml2 (escaping, order, names, a repeated header), a write
// that fails and one without a file name; the column widths and the refusals of a search.
#include <QDir>
#include <QTemporaryDir>
#include <QtTest>
#include <tinyxml2.h>

#include "LogExport.h"
#include "LogViewRules.h"

// Registering std::vector<int> as a metatype lets columnWidths_data hold it in a QTest column and
// lets QFETCH read it back.
Q_DECLARE_METATYPE(std::vector<int>)

namespace {

// The attributes of each "loginfo" element under the root "Loginfo", in file order.
struct ReadBack {
    // Set only after the declaration, the root name and every child have passed, so any early
    // return leaves it false, possibly with some rows already collected.
    bool ok = false;
    QString declaration;
    std::vector<std::vector<std::pair<QString, QString>>> rows;
};

// Parsing fails unless the first node is the declaration and the root is "Loginfo", and it stops
// at the first child that is not an empty "loginfo" element; attributes are kept in document order
// so tests can check the column order.
ReadBack ParseExport(const QByteArray& bytes)
{
    ReadBack r;
    tinyxml2::XMLDocument doc;
    if (doc.Parse(bytes.constData(), size_t(bytes.size())) != tinyxml2::XML_SUCCESS)
        return r;
    // An empty or failed document has no first child, so the pointer is checked before
    // ToDeclaration is called.
    const tinyxml2::XMLDeclaration* decl = doc.FirstChild() ? doc.FirstChild()->ToDeclaration() : nullptr;
    const tinyxml2::XMLElement* root = doc.RootElement();
    if (!decl || !root || QLatin1String(root->Name()) != QLatin1String("Loginfo"))
        return r;
    r.declaration = QString::fromUtf8(decl->Value());
    for (const tinyxml2::XMLElement* e = root->FirstChildElement(); e; e = e->NextSiblingElement()) {
        // A child with text or nested elements is rejected, so every cell must arrive as an
        // attribute and not as content.
        if (QLatin1String(e->Name()) != QLatin1String("loginfo") || e->FirstChild())
            return r;
        std::vector<std::pair<QString, QString>> attributes;
        for (const tinyxml2::XMLAttribute* a = e->FirstAttribute(); a; a = a->Next())
            attributes.emplace_back(QString::fromUtf8(a->Name()), QString::fromUtf8(a->Value()));
        r.rows.push_back(attributes);
    }
    r.ok = true;
    return r;
}

// Builds the export into a fresh document and returns the bytes the printer produced, so the tests
// parse the same text a file would hold.
QByteArray Printed(const LogTableSnapshot& table)
{
    tinyxml2::XMLDocument doc;
    BuildLogExport(table, &doc);
    tinyxml2::XMLPrinter printer;
    doc.Print(&printer);
    return QByteArray(printer.CStr());
}

} // namespace

class TstLogExport : public QObject {
    Q_OBJECT
private slots:
    void xmlNames_data()
    {
        QTest::addColumn<QString>("header");
        QTest::addColumn<QString>("name");
        // Expected names are header texts with each character a name cannot hold turned into "_",
        // and "_" put in front of a start that is not a name start; for example "Time (local)/UTC"
        // becomes Time, "_" for the space, "_" for "(", local, "_" for ")", "_" for "/", then UTC.
        QTest::newRow("kept") << "No."
                              << "No.";
        QTest::newRow("key") << "Log.Device Name"
                             << "Log.Device_Name";
        QTest::newRow("space") << "Device Name"
                               << "Device_Name";
        QTest::newRow("digit first") << "1st"
                                     << "_1st";
        QTest::newRow("dot first") << ".x"
                                   << "_.x";
        QTest::newRow("colon") << "a:b"
                               << "a_b";
        QTest::newRow("punctuation") << "Time (local)/UTC"
                                     << "Time__local__UTC";
        QTest::newRow("empty") << ""
                               << "_";
        QTest::newRow("chinese") << QStringLiteral("设备 名称") << QStringLiteral("设备_名称");
        QTest::newRow("quote and angle") << "a\"<b>"
                                         << "a__b_";
    }
    void xmlNames()
    {
        QFETCH(QString, header);
        QFETCH(QString, name);
        QCOMPARE(LogXmlName(header), name);
        // The name carries an attribute that reads back.
        const ReadBack r = ParseExport(Printed({{header}, {{QStringLiteral("v")}}}));
        QVERIFY(r.ok);
        QCOMPARE(r.rows.at(0).at(0).first, name);
    }

    // Text that XML cannot carry is replaced; everything else, markup characters included, reads back.
    void valuesReadBack()
    {
        // U+0001 and U+FFFF are not XML characters and each must become U+FFFD; the kept text
        // mixes markup characters, a tab, CJK and a surrogate-pair emoji, all of which must pass
        // unchanged.
        const QString controls = QStringLiteral("a") + QChar(0x01) + QStringLiteral("b") + QChar(0xFFFF);
        const QString kept = QStringLiteral("x < y & \"z\" > 'w'\t中文 \U0001F600");
        QCOMPARE(LogXmlText(kept), kept);
        QCOMPARE(LogXmlText(controls), QStringLiteral("a\uFFFDb\uFFFD"));
        const ReadBack r =
            ParseExport(Printed({{QStringLiteral("No."), QStringLiteral("Event Type")},
                                 {{QStringLiteral("1"), kept}, {QStringLiteral("2"), controls}}}));
        QVERIFY(r.ok);
        QCOMPARE(r.rows.size(), size_t(2));
        // The second attribute of the first row pairs the converted header "Event_Type" with the
        // original text, so escaping on write and unescaping on read cancel out.
        QCOMPARE(r.rows[0][1], std::make_pair(QStringLiteral("Event_Type"), kept));
        QCOMPARE(r.rows[1][1].second, QStringLiteral("a\uFFFDb\uFFFD"));
    }

    // The document: its declaration, a row per element from the top, a column per attribute from the
    // left; two columns of one header give one attribute with the later column's text.
    void documentShape()
    {
        LogTableSnapshot table;
        // Header texts keep their "Log." prefix and dots; only the space in "Device Name" is
        // expected to change.
        table.headers = {"Log.No.", "Log.Device Name", "Log.Channel No", "Log.Time", "Log.Event Type"};
        for (int r = 0; r < 3; ++r)
            table.rows.push_back({QString::number(r + 1), "NVR", "Log.Channel" + QString::number(r + 1),
                                  "2024-06-03 00:00:0" + QString::number(r), "Log.Motion"});
        const ReadBack r = ParseExport(Printed(table));
        QVERIFY(r.ok);
        QCOMPARE(r.declaration, QStringLiteral("xml version=\"1.0\" encoding=\"UTF-8\""));
        QCOMPARE(r.rows.size(), size_t(3));
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(r.rows[size_t(i)].size(), size_t(5));
            QCOMPARE(r.rows[size_t(i)][0], std::make_pair(QStringLiteral("Log.No."), QString::number(i + 1)));
            QCOMPARE(r.rows[size_t(i)][3].first, QStringLiteral("Log.Time"));
        }
        QCOMPARE(r.rows[0][1].first, QStringLiteral("Log.Device_Name"));

        // With headers Time, Time, x and cells a, b, c, the row is expected to hold two
        // attributes, and the first, named Time, carries "b" from the later column.
        const ReadBack twice = ParseExport(Printed({{"Time", "Time", "x"}, {{"a", "b", "c"}}}));
        QVERIFY(twice.ok);
        QCOMPARE(twice.rows[0].size(), size_t(2));
        QCOMPARE(twice.rows[0][0], std::make_pair(QStringLiteral("Time"), QStringLiteral("b")));
    }

    // A written file reads back; a file that cannot be written is reported with its reason and leaves
    // an older file whole; no name writes nothing.
    void writeResults()
    {
        QTemporaryDir dir;
        const LogTableSnapshot table{{"No.", "Time"}, {{"1", "t"}}};
        QString error;
        // The CJK and space in the file name check that non-ASCII paths are written and read back.
        const QString path = dir.filePath(QStringLiteral("日志 export.xml"));
        QCOMPARE(WriteLogExport(path, table, &error), kLogExportWritten);
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(ParseExport(file.readAll()).ok);
        file.close();

        // A missing parent folder must fail, and the reason must name the file.
        QCOMPARE(WriteLogExport(dir.filePath(QStringLiteral("missing/x.xml")), table, &error),
                 kLogExportFailed);
        QVERIFY2(error.contains(QStringLiteral("x.xml")), qPrintable(error));
        // A folder in the file's place.
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("taken.xml")));
        QCOMPARE(WriteLogExport(dir.filePath(QStringLiteral("taken.xml")), table, &error), kLogExportFailed);

        error.clear();
        // An empty name is its own result, and error was cleared just before so the check proves
        // nothing is written into it.
        QCOMPARE(WriteLogExport(QString(), table, &error), kLogExportNoFile);
        QVERIFY(error.isEmpty());

        // A read-only folder: the old file stays as it was.
        QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::ExeOwner);
        // Write permission is restored on every exit, including QSKIP, so QTemporaryDir can delete
        // the folder.
        const auto restore = qScopeGuard([&] {
            QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        });
        // When folder permissions are not enforced, the refusal cannot be provoked and the rest is
        // skipped.
        if (QFileInfo(dir.path()).isWritable())
            QSKIP("running with rights that ignore folder permissions");
        error.clear();
        // A write of new content "2" into the read-only folder must fail while the earlier file
        // still reads "1", so a failed write must not truncate the existing file.
        QCOMPARE(WriteLogExport(path, {{"No."}, {{"2"}}}, &error), kLogExportFailed);
        QVERIFY(!error.isEmpty());
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(ParseExport(file.readAll()).rows.at(0).at(0).second, QStringLiteral("1"));
    }

    void columnWidths_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("centralWidth");
        QTest::addColumn<std::vector<int>>("widths");
        // Alarm tables expect five equal widths of 100 at 518 and at 519; operation tables expect
        // 100, 200, 200 at both of those widths and 200, 400, 400 at 1018.
        QTest::newRow("alarm 518") << int(kLogAlarm) << 518 << std::vector<int>{100, 100, 100, 100, 100};
        QTest::newRow("alarm 519") << int(kLogAlarm) << 519 << std::vector<int>{100, 100, 100, 100, 100};
        QTest::newRow("operation 518") << int(kLogOperation) << 518 << std::vector<int>{100, 200, 200};
        QTest::newRow("operation 519") << int(kLogOperation) << 519 << std::vector<int>{100, 200, 200};
        QTest::newRow("operation 1018") << int(kLogOperation) << 1018 << std::vector<int>{200, 400, 400};
    }
    void columnWidths()
    {
        QFETCH(int, kind);
        QFETCH(int, centralWidth);
        QFETCH(std::vector<int>, widths);
        QCOMPARE(LogColumnWidths(kind, centralWidth), widths);
    }

    void searchRefusals_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("begin");
        QTest::addColumn<int>("end");
        QTest::addColumn<bool>("typeChosen");
        QTest::addColumn<QString>("key");
        // An operation search is accepted without an alarm type; an accepted search is expected to
        // give an empty text.
        QTest::newRow("operation ok") << int(kLogOperation) << 0 << 1 << false << QString();
        QTest::newRow("alarm ok") << int(kLogAlarm) << 0 << 1 << true << QString();
        QTest::newRow("start equals end")
            << int(kLogOperation) << 5 << 5 << true << "Log.Please make sure the search time is right!";
        QTest::newRow("start after end")
            << int(kLogAlarm) << 6 << 5 << true << "Log.Please make sure the search time is right!";
        // Here begin 6 is after end 5 and no type is chosen, yet the type message is expected, so
        // the type check must come before the time check for alarm searches.
        QTest::newRow("no alarm type")
            << int(kLogAlarm) << 6 << 5 << false << "Log.Please select the search alarm type!";
    }
    void searchRefusals()
    {
        QFETCH(int, kind);
        QFETCH(int, begin);
        QFETCH(int, end);
        QFETCH(bool, typeChosen);
        QFETCH(QString, key);
        LogSearch search;
        search.kind = kind;
        search.begin = begin;
        search.end = end;
        search.alarmTypeChosen = typeChosen;
        QCOMPARE(QString::fromUtf8(LogSearchRefusal(search)), key);
    }
};

// The tests use no widgets, so a core application without a GUI is enough.
QTEST_GUILESS_MAIN(TstLogExport)
#include "tst_logexport.moc"
