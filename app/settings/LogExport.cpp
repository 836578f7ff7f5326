/*
 * Turns a log table (column headers and rows of texts) into XML and writes it out. BuildLogExport
 * makes a root "Loginfo" with one "loginfo" element per row. Each column becomes an attribute
 * whose name comes from LogXmlName(header) and whose value comes from LogXmlText(cell).
 * WriteLogExport builds that document and hands it to SafeWriteXml.
 */
#include "LogExport.h"

#include <tinyxml2.h>

#include "SafeFile.h"

namespace {

// XML 1.0 (fifth edition) NameStartChar, without the colon.
bool IsNameStart(char32_t c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || (c >= 0xC0 && c <= 0xD6) ||
           (c >= 0xD8 && c <= 0xF6) || (c >= 0xF8 && c <= 0x2FF) || (c >= 0x370 && c <= 0x37D) ||
           (c >= 0x37F && c <= 0x1FFF) || (c >= 0x200C && c <= 0x200D) || (c >= 0x2070 && c <= 0x218F) ||
           (c >= 0x2C00 && c <= 0x2FEF) || (c >= 0x3001 && c <= 0xD7FF) || (c >= 0xF900 && c <= 0xFDCF) ||
           (c >= 0xFDF0 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0xEFFFF);
}

// XML 1.0 NameChar, without the colon.
bool IsNameChar(char32_t c)
{
    return IsNameStart(c) || c == '-' || c == '.' || (c >= '0' && c <= '9') || c == 0xB7 ||
           (c >= 0x300 && c <= 0x36F) || (c >= 0x203F && c <= 0x2040);
}

// XML 1.0 Char.
bool IsXmlChar(char32_t c)
{
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD) ||
           (c >= 0x10000 && c <= 0x10FFFF);
}

} // namespace

QString LogXmlName(const QString& header)
{
    const QList<uint> chars = header.toUcs4();
    QString name;
    // An empty header or one whose first character cannot start a name gets a leading underscore.
    // Each character that is not a name character then becomes "_" as well, so "1 Time" gives
    // "_1_Time" and an empty header gives "_".
    if (chars.isEmpty() || !IsNameStart(chars.first()))
        name += QLatin1Char('_');
    for (uint c : chars) {
        if (IsNameChar(c))
            name += QString::fromUcs4(reinterpret_cast<const char32_t*>(&c), 1);
        else
            name += QLatin1Char('_');
    }
    return name;
}

QString LogXmlText(const QString& text)
{
    const QList<uint> chars = text.toUcs4();
    bool clean = true;
    for (uint c : chars)
        clean = clean && IsXmlChar(c);
    // When every character is already allowed, the text is returned unchanged without being
    // rebuilt.
    if (clean)
        return text;
    QString out;
    for (uint c : chars) {
        // Each character XML forbids becomes U+FFFD, one for one. For example, 0x01 is replaced,
        // while tab, line feed and carriage return are kept.
        const char32_t kept = IsXmlChar(c) ? char32_t(c) : char32_t(0xFFFD);
        out += QString::fromUcs4(&kept, 1);
    }
    return out;
}

void BuildLogExport(const LogTableSnapshot& table, tinyxml2::XMLDocument* doc)
{
    doc->InsertEndChild(doc->NewDeclaration("xml version=\"1.0\" encoding=\"UTF-8\""));
    tinyxml2::XMLElement* root = doc->NewElement("Loginfo");
    std::vector<QByteArray> names;
    for (const QString& header : table.headers)
        names.push_back(LogXmlName(header).toUtf8());
    for (const QStringList& row : table.rows) {
        // A row shorter than the headers gets fewer attributes, and cells beyond the last header
        // are dropped.
        tinyxml2::XMLElement* element = doc->NewElement("loginfo");
        // Two columns of one name give one attribute, with the later column's text.
        for (size_t c = 0; c < names.size() && c < size_t(row.size()); ++c)
            element->SetAttribute(names[c].constData(), LogXmlText(row[qsizetype(c)]).toUtf8().constData());
        root->InsertEndChild(element);
    }
    doc->InsertEndChild(root);
}

LogExportResult WriteLogExport(const QString& path, const LogTableSnapshot& table, QString* error)
{
    // With no path, no document is built and nothing is written.
    if (path.isEmpty())
        return kLogExportNoFile;
    tinyxml2::XMLDocument doc;
    BuildLogExport(table, &doc);
    return SafeWriteXml(path, doc, error, WriteFailure::Export) ? kLogExportWritten : kLogExportFailed;
}
