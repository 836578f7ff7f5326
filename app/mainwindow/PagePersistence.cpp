/*
 * Reads and writes the two workspace XML files through tinyxml2 and turns what was read into tabs,
 * windows and a tour plan to reopen. The readers load or parse into a document and insist on the
 * expected root. They then walk its children with attribute helpers that reject a missing value,
 * so a damaged element drops only itself. The writers build a fresh document with a declaration
 * and hand it to SaveXmlDocument. ReplayTabs, WindowsToRestore and WantedTourPlan work only on the
 * read structures and take the GUI-side checks as callbacks.
 */
#include "PagePersistence.h"

#include <tinyxml2.h>

#include <algorithm>
#include <cstring>

#include "CGuiCenter.h"
#include "XmlStoreFile.h"

using tinyxml2::XMLDocument;
using tinyxml2::XMLElement;

namespace PagePersistence {
namespace {

// An attribute that is exactly a decimal number.
bool IntAttribute(const XMLElement* e, const char* name, int* value)
{
    return ParseExactInt(XmlAttributeText(e, name), value);
}

// An attribute written unsigned ("%lu") that holds a 32-bit number.
bool UnsignedAttribute(const XMLElement* e, const char* name, int* value)
{
    // Unlike IntAttribute, only a missing or empty attribute fails and the text's leading number
    // is taken; the writers store DevID and NerverFocus as unsigned values.
    const char* text = e->Attribute(name);
    if (!text || !*text)
        return false;
    *value = LeadingInt(text);
    return true;
}

XMLDocument* NewDocument(XMLDocument* doc)
{
    doc->InsertEndChild(doc->NewDeclaration(R"(xml version="1.0" encoding="UTF-8" standalone="")"));
    return doc;
}

int ReadPages(XMLElement* root, std::vector<SavedPage>* out)
{
    out->clear();
    for (XMLElement* p = root->FirstChildElement("Page"); p; p = p->NextSiblingElement("Page")) {
        SavedPage page;
        // A page missing any of its four numbers is dropped whole; its tabs are not looked at.
        if (!IntAttribute(p, "No", &page.no) || !IntAttribute(p, "Current", &page.current) ||
            !IntAttribute(p, "X", &page.x) || !IntAttribute(p, "Y", &page.y))
            continue;
        if (page.no < kMainWindow || page.no >= kSecondaryWindows)
            continue;
        // An unknown tab type drops only that tab; the page is kept, possibly with no tabs.
        for (XMLElement* t = p->FirstChildElement("Tab"); t; t = t->NextSiblingElement("Tab")) {
            int type = 0;
            if (IntAttribute(t, "tabType", &type) && IsKnownTabType(type))
                page.tabTypes.push_back(type);
        }
        out->push_back(std::move(page));
    }
    // Always succeeds once the root exists: an empty or fully skipped file gives an empty list.
    return kStoreOk;
}

int ReadMonitor(XMLElement* root, SavedPreview* out)
{
    *out = SavedPreview();
    // Only the first child element of the root is looked at; any other name there, or a missing
    // ScreenNumber, fails the whole file.
    XMLElement* monitor = root->FirstChildElement();
    if (!monitor || std::strcmp(monitor->Name(), "monitor") != 0 ||
        !IntAttribute(monitor, "ScreenNumber", &out->screenNumber))
        return kStoreNoAttribute;
    int proj = 0;
    out->tour = IntAttribute(monitor, "bProj", &proj) && proj != 0;
    out->planId = XmlAttributeText(monitor, "ProjName").left(255);
    if (out->planId.isNull())
        out->planId = QString();
    // Every child element is read as a window whatever its name; the writer names them Wnd.
    for (XMLElement* w = monitor->FirstChildElement(); w; w = w->NextSiblingElement()) {
        SavedWindow wnd;
        if (!IntAttribute(w, "WndNo", &wnd.wndNo) || !IntAttribute(w, "RealPlayType", &wnd.streamType) ||
            !UnsignedAttribute(w, "DevID", &wnd.devId) || !IntAttribute(w, "ChannelNo", &wnd.channel) ||
            !IntAttribute(w, "PlayStatus", &wnd.playStatus))
            continue;
        if (wnd.wndNo < 0 || wnd.wndNo >= kLiveWindows)
            continue;
        // Optional: when it is absent, the default 0 stays.
        UnsignedAttribute(w, "NerverFocus", &wnd.neverFocus);
        out->windows.push_back(wnd);
    }
    return kStoreOk;
}

} // namespace

bool IsKnownTabType(int type)
{
    return type == kHomeTab || CGuiCenter::IsPageType(type);
}

bool WriteLastPage(const QString& path, const std::vector<SavedPage>& pages)
{
    XMLDocument doc;
    XMLElement* root = NewDocument(&doc)->NewElement("LastPage");
    doc.InsertEndChild(root);
    for (const SavedPage& page : pages) {
        XMLElement* p = root->InsertNewChildElement("Page");
        p->SetAttribute("No", page.no);
        p->SetAttribute("Current", page.current);
        p->SetAttribute("X", page.x);
        p->SetAttribute("Y", page.y);
        for (int type : page.tabTypes)
            p->InsertNewChildElement("Tab")->SetAttribute("tabType", type);
    }
    return SaveXmlDocument(path, doc) == kStoreOk;
}

bool WritePreview(const QString& path, const SavedPreview& preview)
{
    XMLDocument doc;
    XMLElement* root = NewDocument(&doc)->NewElement("preview");
    doc.InsertEndChild(root);
    XMLElement* monitor = root->InsertNewChildElement("monitor");
    monitor->SetAttribute("ScreenNumber", preview.screenNumber);
    monitor->SetAttribute("bProj", preview.tour ? 1 : 0);
    // The plan name is written only while a tour runs; otherwise the attribute is empty.
    monitor->SetAttribute("ProjName", preview.tour ? preview.planId.left(255).toUtf8().constData() : "");
    for (const SavedWindow& w : preview.windows) {
        XMLElement* e = monitor->InsertNewChildElement("Wnd");
        e->SetAttribute("WndNo", w.wndNo);
        e->SetAttribute("RealPlayType", w.streamType);
        e->SetAttribute("DevID", static_cast<unsigned>(w.devId));
        e->SetAttribute("ChannelNo", w.channel);
        e->SetAttribute("PlayStatus", w.playStatus);
        e->SetAttribute("ShowType", 0);
        e->SetAttribute("NerverFocus", static_cast<unsigned>(w.neverFocus));
    }
    return SaveXmlDocument(path, doc) == kStoreOk;
}

int ReadLastPage(const QString& path, std::vector<SavedPage>* out)
{
    out->clear();
    XmlStoreFile file;
    XMLDocument doc;
    XMLElement* root = nullptr;
    const int rc = file.Load(path, "LastPage", &doc, &root);
    return rc != kStoreOk ? rc : ReadPages(root, out);
}

int ParseLastPage(const QByteArray& text, std::vector<SavedPage>* out)
{
    out->clear();
    XMLDocument doc;
    XMLElement* root = nullptr;
    const int rc = XmlStoreFile::Parse(text, "LastPage", &doc, &root);
    return rc != kStoreOk ? rc : ReadPages(root, out);
}

int ReadPreview(const QString& path, SavedPreview* out)
{
    *out = SavedPreview();
    XmlStoreFile file;
    XMLDocument doc;
    XMLElement* root = nullptr;
    const int rc = file.Load(path, "preview", &doc, &root);
    if (rc != kStoreOk)
        return rc;
    // A failed read resets *out so the caller never sees half a monitor.
    const int read = ReadMonitor(root, out);
    if (read != kStoreOk)
        *out = SavedPreview();
    return read;
}

int ParsePreview(const QByteArray& text, SavedPreview* out)
{
    *out = SavedPreview();
    XMLDocument doc;
    XMLElement* root = nullptr;
    const int rc = XmlStoreFile::Parse(text, "preview", &doc, &root);
    if (rc != kStoreOk)
        return rc;
    const int read = ReadMonitor(root, out);
    if (read != kStoreOk)
        *out = SavedPreview();
    return read;
}

int ReplayTabs(const SavedPage& page, const std::function<bool(int type)>& open)
{
    // Example: tabs A, B, C with current 2 and B refused. A opens (opened 1); B fails with 2 >= 1,
    // so current becomes 1; C opens. The result 1 is C's index among the opened tabs.
    int current = page.current;
    int opened = 0;
    for (int type : page.tabTypes) {
        if (open(type))
            ++opened;
        else if (current >= opened)
            --current;
    }
    return current;
}

std::vector<SavedWindow> WindowsToRestore(const SavedPreview& preview, int paneCount,
                                          const std::function<bool(int devId, int channel)>& hasRight)
{
    std::vector<SavedWindow> out;
    // Only the first paneCount saved windows are looked at, and a skipped one still uses its slot.
    // With 4 panes and window 1 stopped, three windows come back and window 4 is never checked. A
    // negative count gives nothing.
    const int walk = std::min<int>(std::max(paneCount, 0), static_cast<int>(preview.windows.size()));
    for (int i = 0; i < walk; ++i) {
        const SavedWindow& w = preview.windows[i];
        if (w.playStatus == 1 && hasRight(w.devId, w.channel))
            out.push_back(w);
    }
    return out;
}

int WantedTourPlan(const SavedPreview& preview)
{
    // Example: a running tour with "12" gives 12. "abc" or "-3" gives -1, as does a tour flag
    // without a plan.
    if (!preview.tour || preview.planId.isEmpty())
        return -1;
    bool ok = false;
    const int id = preview.planId.toInt(&ok);
    return ok && id >= 0 ? id : -1;
}

} // namespace PagePersistence
