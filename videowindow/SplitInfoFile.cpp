// SplitInfo.xml: the normal and custom split layouts.
//
//   <SplitInfo>
//     <NormalSplit count="10"> <Split NID="1..10" row= col= count=> <Wnd ID= x1= y1= x2= y2=/>... </Split>...
//     <CustoSplit count="10"> ... </CustoSplit>
//   </SplitInfo>
//
// "x" attributes hold rows, "y" attributes columns. The file is read into copies of the tables, which
// replace the tables only when the whole file is sound, so a damaged or hostile file changes nothing.
#include "LibrarySettings.h"

#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <climits>
#include <cstdlib>
#include <tinyxml2.h>

#include "SafeReplace.h"

namespace {

constexpr qint64 kMaxFileBytes = 1024 * 1024; // a full file is about 20 KiB
constexpr int kMissing = -401;
constexpr int kOutOfRange = -402;

// The C atol rule (leading digits, otherwise 0), clamped to int.
bool ReadInt(const tinyxml2::XMLElement* e, const char* name, int* out)
{
    const char* text = e->Attribute(name);
    if (!text)
        return false;
    const long v = std::strtol(text, nullptr, 10);
    *out = int(std::clamp<long>(v, INT_MIN, INT_MAX));
    return true;
}

int ReadTable(const tinyxml2::XMLElement* table, SplitLayout* layouts)
{
    for (const tinyxml2::XMLElement* split = table->FirstChildElement("Split"); split;
         split = split->NextSiblingElement("Split")) {
        int nid = 0;
        SplitLayout l;
        if (!ReadInt(split, "NID", &nid) || !ReadInt(split, "row", &l.rows) ||
            !ReadInt(split, "col", &l.cols) || !ReadInt(split, "count", &l.paneCount))
            return kMissing;
        if (nid < 1 || nid > LibrarySettings::kTableSize)
            return kOutOfRange;
        for (const tinyxml2::XMLElement* wnd = split->FirstChildElement("Wnd"); wnd;
             wnd = wnd->NextSiblingElement("Wnd")) {
            SplitCell c;
            if (!ReadInt(wnd, "x1", &c.top) || !ReadInt(wnd, "y1", &c.left) ||
                !ReadInt(wnd, "x2", &c.bottom) || !ReadInt(wnd, "y2", &c.right))
                return kMissing;
            if (l.cells.size() >= SplitLayout::kMaxPanes)
                return kOutOfRange;
            l.cells.append(c);
        }
        layouts[nid - 1] = l;
    }
    return 1;
}

void WriteTable(tinyxml2::XMLElement* root, const char* name, const SplitLayout* layouts)
{
    tinyxml2::XMLElement* table = root->InsertNewChildElement(name);
    table->SetAttribute("count", LibrarySettings::kTableSize);
    for (int i = 0; i < LibrarySettings::kTableSize; ++i) {
        const SplitLayout& l = layouts[i];
        tinyxml2::XMLElement* split = table->InsertNewChildElement("Split");
        split->SetAttribute("NID", i + 1);
        split->SetAttribute("row", l.rows);
        split->SetAttribute("col", l.cols);
        split->SetAttribute("count", l.paneCount);
        for (int k = 0; k < l.paneCount && k < l.cells.size(); ++k) {
            tinyxml2::XMLElement* wnd = split->InsertNewChildElement("Wnd");
            wnd->SetAttribute("ID", k);
            wnd->SetAttribute("x1", l.cells[k].top);
            wnd->SetAttribute("y1", l.cells[k].left);
            wnd->SetAttribute("x2", l.cells[k].bottom);
            wnd->SetAttribute("y2", l.cells[k].right);
        }
    }
}

} // namespace

int parseSplitInfo(const QByteArray& bytes, SplitLayout* normal, SplitLayout* custom)
{
    tinyxml2::XMLDocument doc;
    if (bytes.size() > kMaxFileBytes ||
        doc.Parse(bytes.constData(), size_t(bytes.size())) != tinyxml2::XML_SUCCESS)
        return 0;
    const tinyxml2::XMLElement* root = doc.FirstChildElement("SplitInfo");
    if (!root)
        return -201;
    const tinyxml2::XMLElement* normalTable = root->FirstChildElement("NormalSplit");
    if (!normalTable)
        return 0;
    SplitLayout n[LibrarySettings::kTableSize], c[LibrarySettings::kTableSize];
    for (int i = 0; i < LibrarySettings::kTableSize; ++i) {
        n[i] = normal[i];
        c[i] = custom[i];
    }
    int result = ReadTable(normalTable, n);
    if (result != 1)
        return result;
    const tinyxml2::XMLElement* customTable = root->FirstChildElement("CustoSplit");
    if (!customTable)
        return 0;
    result = ReadTable(customTable, c);
    if (result != 1)
        return result;
    // The split window shows normal layouts as they stand; an emptied custom layout is kept.
    for (int i = 0; i < LibrarySettings::kTableSize; ++i)
        if (!n[i].IsValid() || !c[i].IsStorable())
            return kOutOfRange;
    for (int i = 0; i < LibrarySettings::kTableSize; ++i) {
        normal[i] = n[i];
        custom[i] = c[i];
    }
    return 1;
}

int loadSplitInfo(LibrarySettings& settings)
{
    // Without a data folder the path would name the file system's root.
    if (settings.dataFolder().isEmpty())
        return 0;
    QFile file(settings.splitInfoPath());
    if (!file.exists()) {
        settings.setSplitInfoRefused(false);
        return 0;
    }
    if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxFileBytes) {
        qWarning() << "Paneron: cannot read" << file.fileName() << "- using the preset split layouts";
        settings.setSplitInfoRefused(true);
        return 0;
    }
    const int result = parseSplitInfo(file.readAll(), settings.normalTable(), settings.customTable());
    settings.setSplitInfoRefused(result != 1);
    if (result != 1)
        qWarning() << "Paneron:" << file.fileName() << "refused (" << result
                   << ") - using the preset split layouts";
    return result;
}

bool saveSplitInfo(LibrarySettings& settings)
{
    if (settings.dataFolder().isEmpty()) {
        qWarning() << "Paneron: no data folder - the split layouts are not saved";
        return false;
    }
    const QString path = settings.splitInfoPath();
    if (settings.splitInfoRefused() && QFile::exists(path)) {
        // The refused file is kept beside the new one rather than overwritten unseen, under the first
        // free name: a copy kept before (or the operator's file of that name) stays.
        QString kept = path + QStringLiteral(".damaged");
        for (int n = 2; QFileInfo::exists(kept) || QFileInfo(kept).isSymLink(); ++n)
            kept = path + QStringLiteral(".damaged") + QString::number(n);
        if (!QFile::rename(path, kept)) {
            qWarning() << "Paneron: cannot keep the refused" << path << "- not saving the split layouts";
            return false;
        }
        qWarning() << "Paneron: the refused split layouts file was kept as" << kept;
    }
    tinyxml2::XMLDocument doc;
    doc.InsertEndChild(doc.NewDeclaration("xml version=\"1.0\" encoding=\"utf-8\""));
    tinyxml2::XMLElement* root = doc.NewElement("SplitInfo");
    doc.InsertEndChild(root);
    WriteTable(root, "NormalSplit", settings.normalTable());
    WriteTable(root, "CustoSplit", settings.customTable());
    tinyxml2::XMLPrinter printer;
    doc.Print(&printer);
    // CStrSize counts the terminating zero.
    const int size = printer.CStrSize() > 0 ? printer.CStrSize() - 1 : 0;
    QString error;
    if (!SafeReplaceFile(path, QByteArray(printer.CStr(), size), &error)) {
        qWarning() << "Paneron: cannot write the split layouts:" << error;
        return false;
    }
    settings.setSplitInfoRefused(false);
    return true;
}
