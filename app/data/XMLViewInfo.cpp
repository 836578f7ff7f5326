/*
 * Keeps saved live views and their groups in one XML file at the context's view-info path. Every
 * call loads the file through Open, which first writes a fresh file when there is none. The call
 * then finds records by id or Name and saves the whole document after a change. Each change first
 * asks MayChangeStore for the Live View right; when that is refused it returns kStoreNoRight
 * before the file is opened, while reads need no right. Groups (Groud under ViewGroud) and views
 * (monitor under View, each with Wnd children) are added through AddRecord with the kGroups or
 * kViews layout.
 */
#include "XMLViewInfo.h"

#include "CAppContext.h"
#include "StoreErrors.h"
#include "UserRights.h"
#include "XmlRecordFile.h"

using tinyxml2::XMLElement;

namespace {

// These tag names are the ones existing files contain, and files written with them would no longer
// match if they changed.
constexpr const char* kRoot = "ViewInfo";
constexpr const char* kGroupList = "ViewGroud";
constexpr const char* kGroup = "Groud";
constexpr const char* kViewList = "View";
constexpr const char* kView = "monitor";
// Groups and views share one id counter, MaxID, which holds the next free id.
const XmlShape kShape{kRoot,
                      {{kRoot, {"MaxID", kGroupList, kViewList}},
                       {kGroupList, {kGroup}},
                       {kViewList, {kView}},
                       {kView, {"Wnd"}}}};
// The two layouts differ only in the list a new record is appended to and the tag of that record.
const RecordLayout kGroups{kShape, {kGroupList, kViewList}, kGroupList, kGroup, {kGroup, kView}, true};
const RecordLayout kViews{kShape, {kGroupList, kViewList}, kViewList, kView, {kGroup, kView}, true};

QString ViewFilePath()
{
    return CAppContext::GetInstance()->strViewInfoPath;
}

// Loads the file; a missing one is written fresh and worked on.
int Open(RecordDocument* doc)
{
    const int result = OpenOrStartRecordDocument(ViewFilePath(), kGroups, doc);
    // A fresh document is written to disk at once. The result of that save replaces the open
    // result, so a failed write fails the call.
    if (result == kStoreOk && doc->file.FoundNoFile())
        return doc->Save(ViewFilePath());
    return result;
}

int Save(const RecordDocument& doc)
{
    return doc.Save(ViewFilePath());
}

int SetName(const char* tag, const QString& id, const QString& name)
{
    RecordDocument doc;
    const int result = Open(&doc);
    if (result != kStoreOk)
        return result;
    XMLElement* e = FindRecord(doc.root, tag, "id", id);
    if (!e)
        return kStoreNotFound;
    // SetAttribute creates Name when it is missing, unlike the user store's SetExistingAttribute.
    e->SetAttribute("Name", name.toUtf8().constData());
    return Save(doc);
}

int Remove(const char* tag, const QString& id)
{
    RecordDocument doc;
    const int result = Open(&doc);
    if (result != kStoreOk)
        return result;
    XMLElement* e = FindRecord(doc.root, tag, "id", id);
    if (!e)
        return kStoreNotFound;
    // Only this element is removed. Views whose Groudid names a deleted group stay in the file.
    e->Parent()->DeleteChild(e);
    return Save(doc);
}

bool NameExists(const char* tag, const QString& name)
{
    RecordDocument doc;
    // Even this query can create the file through Open when none exists.
    return Open(&doc) == kStoreOk && FindRecord(doc.root, tag, "Name", name);
}

// Saved views belong to the Live View page: a change needs its right.
bool MayChangeViews(const char* action)
{
    return MayChangeStore(MenuRights::kLiveView, action);
}

int AddGroupRecord(const QString& name)
{
    // There is no rights check here. Both CreateViewFile and AddViewGroup call it, and only
    // AddViewGroup checks the right.
    return AddRecord(ViewFilePath(), kGroups,
                     [&](XMLElement* group) { group->SetAttribute("Name", name.toUtf8().constData()); });
}

// Inserts id -> Name of every tag element in the root's first list element (only those of the
// group, when one is given).
int ListNames(const char* list, const char* tag, const QString* groupId, QMap<QString, QString>& out)
{
    RecordDocument doc;
    const int result = Open(&doc);
    if (result != kStoreOk)
        return result;
    // A file without the list element inserts nothing and still returns kStoreOk.
    const XMLElement* parent = doc.root->FirstChildElement(list);
    for (const XMLElement* e = parent ? parent->FirstChildElement(tag) : nullptr; e;
         e = e->NextSiblingElement(tag)) {
        // Groudid is compared as exact text. An id that repeats overwrites the earlier entry in
        // out.
        if (!groupId || XmlAttributeText(e, "Groudid") == *groupId)
            out.insert(XmlAttributeText(e, "id"), XmlAttributeText(e, "Name"));
    }
    return kStoreOk;
}

} // namespace

namespace XMLViewInfo {

int CreateViewFile(const QString& firstGroup)
{
    tinyxml2::XMLDocument doc;
    BuildFreshRecordDocument(&doc, kGroups);
    const int result = SaveXmlDocumentWithoutKeeping(ViewFilePath(), doc);
    // An empty firstGroup leaves the fresh file without any group. Otherwise the group is added
    // through a second load and save.
    if (result != kStoreOk || firstGroup.isEmpty())
        return result;
    return AddGroupRecord(firstGroup);
}

int AddViewGroup(const QString& name)
{
    // The right is checked before Open, so a refused call does not even create a missing file.
    if (!MayChangeViews("add a view group"))
        return kStoreNoRight;
    return AddGroupRecord(name);
}

int RenameViewGroup(const QString& id, const QString& name)
{
    if (!MayChangeViews("rename a view group"))
        return kStoreNoRight;
    return SetName(kGroup, id, name);
}

int DeleteViewGroup(const QString& id)
{
    if (!MayChangeViews("delete a view group"))
        return kStoreNoRight;
    return Remove(kGroup, id);
}

bool ViewGroupNameExists(const QString& name)
{
    return NameExists(kGroup, name);
}

int GetViewGroups(QMap<QString, QString>& out)
{
    return ListNames(kGroupList, kGroup, nullptr, out);
}

int AddView(const VIEW_INFO& view)
{
    if (!MayChangeViews("save a view"))
        return kStoreNoRight;
    return AddRecord(ViewFilePath(), kViews, [&](XMLElement* e) {
        // Groudid is stored as given and is not checked against the existing groups.
        e->SetAttribute("Groudid", view.Groudid.toUtf8().constData());
        e->SetAttribute("ScreenNumber", view.ScreenNumber.toUtf8().constData());
        e->SetAttribute("Name", view.Name.toUtf8().constData());
        // One Wnd child is written per entry, in the order of view.wnds.
        for (const VIEW_WND_INFO& w : view.wnds) {
            XMLElement* wnd = e->GetDocument()->NewElement("Wnd");
            wnd->SetAttribute("WndNo", w.WndNo.toUtf8().constData());
            wnd->SetAttribute("RealPlayType", w.RealPlayType.toUtf8().constData());
            wnd->SetAttribute("DevID", w.DevID.toUtf8().constData());
            wnd->SetAttribute("ChannelNo", w.ChannelNo.toUtf8().constData());
            wnd->SetAttribute("PlayStatus", w.PlayStatus.toUtf8().constData());
            wnd->SetAttribute("ShowType", w.ShowType.toUtf8().constData());
            wnd->SetAttribute("NerverFocus", w.NerverFocus.toUtf8().constData());
            e->InsertEndChild(wnd);
        }
    });
}

int RenameView(const QString& id, const QString& name)
{
    if (!MayChangeViews("rename a view"))
        return kStoreNoRight;
    return SetName(kView, id, name);
}

int DeleteView(const QString& id)
{
    if (!MayChangeViews("delete a view"))
        return kStoreNoRight;
    return Remove(kView, id);
}

bool ViewNameExists(const QString& name)
{
    return NameExists(kView, name);
}

int GetViewsOfGroup(QMap<QString, QString>& out, const QString& groupId)
{
    return ListNames(kViewList, kView, &groupId, out);
}

int GetView(VIEW_INFO& out, const QString& id)
{
    RecordDocument doc;
    const int result = Open(&doc);
    if (result != kStoreOk)
        return result;
    // Only monitor elements directly under the View list are searched, compared with id as exact
    // text.
    const XMLElement* list = doc.root->FirstChildElement(kViewList);
    const XMLElement* v = list ? list->FirstChildElement(kView) : nullptr;
    while (v && XmlAttributeText(v, "id") != id)
        v = v->NextSiblingElement(kView);
    if (!v)
        return kStoreNotFound;
    out.id = XmlAttributeText(v, "id");
    out.Groudid = XmlAttributeText(v, "Groudid");
    out.ScreenNumber = XmlAttributeText(v, "ScreenNumber");
    out.Name = XmlAttributeText(v, "Name");
    for (const XMLElement* w = v->FirstChildElement("Wnd"); w; w = w->NextSiblingElement("Wnd")) {
        VIEW_WND_INFO wnd;
        wnd.WndNo = XmlAttributeText(w, "WndNo");
        wnd.RealPlayType = XmlAttributeText(w, "RealPlayType");
        wnd.DevID = XmlAttributeText(w, "DevID");
        wnd.ChannelNo = XmlAttributeText(w, "ChannelNo");
        wnd.PlayStatus = XmlAttributeText(w, "PlayStatus");
        wnd.ShowType = XmlAttributeText(w, "ShowType");
        wnd.NerverFocus = XmlAttributeText(w, "NerverFocus");
        // out.wnds is appended to, not cleared, so windows already in out stay in front of the
        // loaded ones.
        out.wnds.append(wnd);
    }
    return kStoreOk;
}

XMLElement* FindElement(XMLElement* element, const QString& tag, const QString& attrName,
                        const QString& attrValue)
{
    return FindXmlElement(element, tag.toUtf8().constData(), attrName, attrValue);
}

} // namespace XMLViewInfo
