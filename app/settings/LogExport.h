#pragma once
// The log viewer's export file: the rows of its result table as an XML document (declaration "1.0"
// "UTF-8", root "Loginfo", one "loginfo" element per row from the top, one attribute per column from
// the left, named after the column's header text, valued with the cell's text), written through
// SafeWriteXml. The table's texts are copied into a LogTableSnapshot on the GUI thread; building and
// writing the file work on that copy only, so they may run on any thread.
#include <QString>
#include <QStringList>
#include <vector>

namespace tinyxml2 {
class XMLDocument;
}

// The header texts and the cell texts of a table as they were shown, rows from the top.
struct LogTableSnapshot {
    QStringList headers;
    std::vector<QStringList> rows; // each as many texts as headers
};

// The results the export reports (the page's sig_results).
enum LogExportResult {
    kLogExportNoFile = 0,  // no file name: nothing was written
    kLogExportWritten = 1, // the file holds the document
    kLogExportFailed = 2,  // the file could not be written; the old file, if any, is whole
};

// A valid XML name made from a header text, so that the file reads back: every character that a name
// cannot hold (a space, punctuation other than "-", "_" and ".", a colon, which would read as a
// namespace prefix) becomes "_", and a text that does not begin with a letter or "_" gets "_" in
// front ("" gives "_"). "Device Name" gives "Device_Name"; "No." stays.
QString LogXmlName(const QString& header);
// The text with the characters that XML 1.0 cannot carry (control characters other than tab, line
// feed and carriage return, lone surrogates, U+FFFE and U+FFFF) replaced by U+FFFD.
QString LogXmlText(const QString& text);

// Fills the empty document with the declaration, the root and an element per row.
void BuildLogExport(const LogTableSnapshot& table, tinyxml2::XMLDocument* doc);

// Writes the document of the table to path: kLogExportNoFile for an empty path, kLogExportWritten, or
// kLogExportFailed with the reason in error (the file's name and the system's words).
LogExportResult WriteLogExport(const QString& path, const LogTableSnapshot& table, QString* error);
