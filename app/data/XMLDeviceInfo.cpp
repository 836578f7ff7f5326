/*
 * Holds data.xml, its groups, devices and placed video channels, as one tinyxml2 document, reading
 * and writing records through element attributes under m_mutex. Groups form a tree by nesting Org
 * elements; groups and devices draw ids from one counter that each of their adds writes to
 * GlobalID. Load or LoadText swaps in a new document and clears the walk cursors; edits mark it
 * changed. A saver thread wakes on its pacer and calls Save after kChecksPerSave checks find a
 * change, or on the first check after RequestSave; Save prints under m_mutex and writes under
 * m_fileMutex, where a print sequence keeps older prints out.
 */
#include "XMLDeviceInfo.h"

#include <QtDebug>
#include <algorithm>
#include <cstdio>
#include <tinyxml2.h>

#include "CAppContext.h"
#include "CInitLanguage.h"
#include "FieldText.h"
#include "SafeFile.h"
#include "StoreErrors.h"
#include "TextKey.h"

using tinyxml2::XMLDocument;
using tinyxml2::XMLElement;

namespace {

// The name of the first device group (id 0), a group-less key.
constexpr const char* kFirstGroupKey = TEXT_KEY("DeviceGroud");
// Attribute names, unlike these tags, are spelled inline in each reader and its writer, which must
// agree.
const char kGlobalId[] = "GlobalID";
const char kOrgInfo[] = "OrgInfo";
const char kDeviceInfo[] = "DeviceInfo";
const char kVideoInfo[] = "VideoChannelInfo";
const char kOrg[] = "Org";
const char kDevice[] = "Device";
const char kVideo[] = "Video";
// No root element: the four lists are the document; organisations nest in their parents.
const XmlShape kShape{nullptr,
                      {{nullptr, {kGlobalId, kOrgInfo, kDeviceInfo, kVideoInfo}},
                       {kOrgInfo, {kOrg}},
                       {kOrg, {kOrg}},
                       {kDeviceInfo, {kDevice}},
                       {kVideoInfo, {kVideo}}}};

// Numbers are read like atol (leading blanks, a sign, the digits up to the first other character,
// 0 without digits) but keep the low 32 bits, so an unsigned "4294967295" reads back as -1.
int ParseNumber(const char* text)
{
    const char* p = text;
    while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r' || *p == '\f' || *p == '\v')
        ++p;
    bool negative = false;
    if (*p == '+' || *p == '-')
        negative = *p++ == '-';
    uint32_t value = 0;
    for (; *p >= '0' && *p <= '9'; ++p)
        value = value * 10u + static_cast<uint32_t>(*p - '0');
    if (negative)
        value = 0u - value;
    return static_cast<int>(value);
}

// Reads a required number attribute into *out; false (out untouched) when it is missing.
bool ReadNumber(const XMLElement* e, const char* name, int* out)
{
    // An attribute that is present but empty or not numeric still counts as present and reads 0.
    const char* text = e->Attribute(name);
    if (!text)
        return false;
    *out = ParseNumber(text);
    return true;
}

// An optional text attribute: absent reads as empty; a longer text is cut at a character boundary.
template <size_t N> void ReadText(const XMLElement* e, const char* name, char (&out)[N])
{
    CopyUtf8Field(out, e->Attribute(name));
}

void SetSigned(XMLElement* e, const char* name, int value)
{
    char text[16];
    // Sixteen bytes hold any 32-bit value with its sign and the terminator (at most 11
    // characters).
    std::snprintf(text, sizeof text, "%d", value);
    e->SetAttribute(name, text);
}

void SetUnsigned(XMLElement* e, const char* name, int value)
{
    char text[16];
    // The cast writes a negative value as its 32-bit unsigned text, so -1 is stored as
    // "4294967295" and ParseNumber reads it back as -1.
    std::snprintf(text, sizeof text, "%u", static_cast<uint32_t>(value));
    e->SetAttribute(name, text);
}

template <size_t N> void SetText(XMLElement* e, const char* name, const char (&field)[N])
{
    e->SetAttribute(name, FieldString(field).c_str());
}

// Depth of an Org element counted in Org elements (an Org directly in OrgInfo is 1).
int OrgDepth(const XMLElement* e)
{
    int depth = 0;
    // Counts e itself and each Org ancestor: an Org nested in an Org directly under OrgInfo gives
    // 2.
    for (const tinyxml2::XMLNode* n = e; n; n = n->Parent()) {
        const XMLElement* el = n->ToElement();
        if (el && std::strcmp(el->Name(), kOrg) == 0)
            ++depth;
    }
    return depth;
}

// Levels of Org elements in the subtree of e, e included.
int OrgHeight(const XMLElement* e)
{
    int best = 0;
    // A leaf gives 1; an Org whose child has a child of its own gives 3.
    for (const XMLElement* c = e->FirstChildElement(kOrg); c; c = c->NextSiblingElement(kOrg))
        best = std::max(best, OrgHeight(c));
    return best + 1;
}

bool IsInside(const XMLElement* inner, const XMLElement* outer)
{
    // Also true when inner is outer, so ModifyOrg never moves a group into itself or into its own
    // subtree.
    for (const tinyxml2::XMLNode* n = inner; n; n = n->Parent())
        if (n == outer)
            return true;
    return false;
}

// The first child named tag of a top-level element (null without the element).
XMLElement* FirstChild(XMLElement* parent, const char* tag)
{
    return parent ? parent->FirstChildElement(tag) : nullptr;
}

// The counter value that lies past the id: id + 1, or kNoIdLeft at the top.
int PastId(int id)
{
    // Adding 1 past kNoIdLeft could overflow; capping keeps the counter at the value TakeId reads
    // as no id left.
    return id >= XMLDeviceInfo::kNoIdLeft ? XMLDeviceInfo::kNoIdLeft : id + 1;
}

// One step of a walk over the sibling elements named tag: reads the element under the cursor into
// out (a reader's missing attribute still yields the partly filled record) and moves the cursor on.
// -1 when the cursor is at the end.
template <typename Record>
int StepWalk(XMLElement** cursor, const char* tag, int (*read)(const XMLElement*, Record*), Record* out)
{
    if (!*cursor)
        return XMLDeviceInfo::kNotFound;
    read(*cursor, out);
    *cursor = (*cursor)->NextSiblingElement(tag);
    return XMLDeviceInfo::kOk;
}

} // namespace

XMLDeviceInfo::XMLDeviceInfo()
    : m_doc(std::make_unique<XMLDocument>()), m_pacer(std::make_shared<ClockPacer>())
{
    // The saver thread runs SaverMain with this object as its argument; only StartSaver starts it.
    m_thread.SetCallback(&XMLDeviceInfo::SaverMain, this);
}

XMLDeviceInfo::~XMLDeviceInfo()
{
    // Stop ends the saver and writes a change not yet saved while the document still exists.
    Stop();
}

// ---- First-run document -----------------------------------------------------------------------

int XMLDeviceInfo::CreateDefaultXml()
{
    // Uses the program's data folder from the application context.
    return CreateDefaultXml(CAppContext::GetInstance()->strDataPath);
}

int XMLDeviceInfo::CreateDefaultXml(const QString& folder)
{
    if (folder.isEmpty())
        return kNoPath;
    const QString path = folder + QStringLiteral("/data.xml");
    // A readable device list may be replaced at first run; a damaged one is kept for repair.
    XmlStoreFile file;
    XMLDocument probe;
    // Load fails both on a missing file and on a damaged one; FoundNoFile tells them apart, so
    // only a missing file or a readable one goes on to be replaced.
    if (file.Load(path, kShape, &probe) != kStoreOk && !file.FoundNoFile()) {
        qWarning("data.xml: %s exists but cannot be read or parsed; not replaced", qPrintable(path));
        return kFileError;
    }

    XMLDocument doc;
    doc.InsertEndChild(doc.NewDeclaration("xml version=\"1.0\" encoding=\"utf-8\""));
    XMLElement* global = doc.NewElement(kGlobalId);
    // The counter starts at 1 because the root group holds id 0.
    global->SetAttribute("ID", "1");
    doc.InsertEndChild(global);
    XMLElement* orgInfo = doc.NewElement(kOrgInfo);
    doc.InsertEndChild(orgInfo);
    XMLElement* root = doc.NewElement(kOrg);
    char name[64];
    CopyUtf8Field(name, Translate(kFirstGroupKey).toUtf8().constData());
    // The root group is its own parent: ID 0 with OrgID 0.
    root->SetAttribute("ID", "0");
    root->SetAttribute("OrgName", name);
    root->SetAttribute("OrgID", "0");
    root->SetAttribute("OrgType", "0");
    orgInfo->InsertEndChild(root);
    // An empty device list; VideoChannelInfo is left out and is appended by the first AddVideo.
    doc.InsertEndChild(doc.NewElement(kDeviceInfo));

    // The first run's document is written now or reported; nothing of it is kept for later.
    if (SaveWithoutKeeping(file, path, doc) != kStoreOk) {
        qWarning("data.xml: %s cannot be written", qPrintable(path));
        return kFileError;
    }
    return kOk;
}

// ---- Load and save --------------------------------------------------------------------------------

int XMLDeviceInfo::Load(const QString& path)
{
    if (path.isEmpty())
        return kNoPath;
    auto doc = std::make_unique<XMLDocument>();
    std::lock_guard<std::mutex> lock(m_mutex);
    // m_path is set even when the load fails; Save then asks m_file whether it refuses that path
    // before writing.
    m_path = path;
    const int result = m_file.Load(path, kShape, doc.get());
    if (result != kStoreOk) {
        if (m_file.FoundTooLarge())
            qWarning("data.xml: %s is too large to be read; it will not be overwritten", qPrintable(path));
        else if (!m_file.FoundNoFile())
            qWarning("data.xml: %s cannot be read or parsed; it will not be overwritten", qPrintable(path));
        return kFileError;
    }
    // A successful load clears the flag, so a later refusal is logged once more.
    m_refusalLogged = false;
    TakeDocumentLocked(std::move(doc));
    return kOk;
}

int XMLDeviceInfo::LoadText(const QByteArray& xml)
{
    auto doc = std::make_unique<XMLDocument>();
    // Parsed before the lock is taken; the path and the file's refusal state stay as they were.
    if (XmlStoreFile::Parse(xml, kShape, doc.get()) != kStoreOk)
        return kFileError;
    std::lock_guard<std::mutex> lock(m_mutex);
    TakeDocumentLocked(std::move(doc));
    return kOk;
}

void XMLDeviceInfo::TakeDocumentLocked(std::unique_ptr<tinyxml2::XMLDocument> doc)
{
    m_doc = std::move(doc);
    // The cursors point into the old document, which is freed here, so they are cleared with it.
    m_deviceCursor = m_videoCursor = m_orgCursor = nullptr;
    // A fresh document counts as unchanged: no save is due until the next edit.
    m_changed = false;
    m_saveNow = false;
}

int XMLDeviceInfo::Save()
{
    QByteArray bytes;
    QString path;
    uint64_t seq = 0;
    bool hadSaveNow = false;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // An empty document is never written, so after Clear the file keeps its last content.
        if (m_path.isEmpty() || m_doc->NoChildren())
            return kNoPath;
        // A file that m_file refused to read is never written over; the refusal is logged once per
        // load.
        if (m_file.Refuses(m_path)) {
            if (!m_refusalLogged)
                qWarning("data.xml: not saving over %s, which could not be parsed", qPrintable(m_path));
            m_refusalLogged = true;
            m_saveNow = false; // retry with the ordinary batch, not every second
            return kFileError;
        }
        tinyxml2::XMLPrinter printer;
        m_doc->Print(&printer);
        // CStrSize counts the terminating zero, which the bytes leave out; a size of 0 gives an
        // empty array.
        bytes = QByteArray(printer.CStr(), printer.CStrSize() > 0 ? printer.CStrSize() - 1 : 0);
        path = m_path;
        // Each print gets a higher number while the document lock is held, so the numbers follow
        // the order of the document's states.
        seq = ++m_printSeq;
        // Both flags are cleared with the print; an edit after this point sets them again and is
        // written by a later save.
        hadSaveNow = m_saveNow.exchange(false);
        m_changed = false;
    }
    // The write holds only the file lock, so edits go on while the disk is slow, and two saves may
    // reach this point in either order.
    std::lock_guard<std::mutex> fileLock(m_fileMutex);
    // Example: saves A (5) and B (6) print in that order, B writes first and sets m_writtenSeq to
    // 6, then A finds 5 < 6 and returns without writing its older print.
    if (seq < m_writtenSeq)
        return kOk; // a later print of the document is already in the file
    QString error;
    // A failed write is kept in memory with its reason (and told to the operator); this saver writes
    // the document again, and at exit the kept print is what remains to be written.
    if (!SafeWriteFile(path, bytes, &error, WriteFailure::KeepForOwner)) {
        NoteStoreError(WriteFailureReason(path, error));
        // A failed write marks the document changed again so that the saver retries, and it
        // restores an immediate request that this save consumed.
        m_changed = true;
        if (hadSaveNow)
            m_saveNow = true;
        return kFileError;
    }
    // Only a successful write moves m_writtenSeq, so a newer print that failed does not stop an
    // older one from being written.
    m_writtenSeq = seq;
    return kOk;
}

void XMLDeviceInfo::RequestSave()
{
    // The saver's next CheckOnce sees m_saveNow and saves rather than waiting for kChecksPerSave
    // checks; the pacer is not woken, so that check comes after the current interval.
    m_saveNow = true;
    m_changed = true;
}

bool XMLDeviceInfo::IsFileKept() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_file.Refuses(m_path);
}

bool XMLDeviceInfo::IsFileTooLarge() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_file.Refuses(m_path) && m_file.FoundTooLarge();
}

QString XMLDeviceInfo::Path() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_path;
}

// ---- Saver ----------------------------------------------------------------------------------------

void XMLDeviceInfo::SetPacer(std::shared_ptr<IPacer> pacer)
{
    // A null pacer or a running saver leaves the current pacer, because the saver thread reads
    // m_pacer in its loop.
    if (pacer && !m_thread.isRunning())
        m_pacer = std::move(pacer);
}

void XMLDeviceInfo::StartSaver()
{
    if (m_thread.isRunning())
        return;
    // A saver stopped earlier can start again: the stop flag and the check count are reset first.
    m_stop = false;
    m_saveChecks = 0;
    m_thread.start(QThread::InheritPriority);
}

int XMLDeviceInfo::Stop()
{
    // The flag is set before the wake, so a saver woken from Wait sees it at its loop test and
    // leaves.
    m_stop = true;
    m_pacer->Wake();
    m_thread.wait();
    // QThread::wait synchronises through futexes that thread sanitizers cannot see; taking the
    // lock the saver released last makes its end visible to them (and costs nothing).
    {
        std::lock_guard<std::mutex> lock(m_mutex);
    }
    // With the saver gone, the last change is written here; a missing path or an empty document
    // counts as done (kNoPath becomes kOk).
    if (!m_changed)
        return kOk;
    const int result = Save();
    return result == kNoPath ? kOk : result;
}

int XMLDeviceInfo::SaverMain(void* arg)
{
    auto* self = static_cast<XMLDeviceInfo*>(arg);
    // The wait is skipped only when CheckOnce returns 0, which happens only when the batched Save
    // returns 0; every other path returns 1 and waits one interval, and no wait follows a stop.
    while (!self->m_stop) {
        if (self->CheckOnce() != 0 && !self->m_stop)
            self->m_pacer->Wait(kSaveCheckIntervalMs);
    }
    std::lock_guard<std::mutex> lock(self->m_mutex); // see Stop
    return 0;
}

int XMLDeviceInfo::CheckOnce()
{
    // The count runs only while a change is pending; with no change the check does nothing.
    if (!m_changed)
        return 1;
    if (m_saveNow) {
        m_saveChecks = 0;
        // The immediate save's result is dropped and 1 returned, so a failing write waits an
        // interval before the restored m_saveNow tries again.
        Save();
        return 1;
    }
    // Example: were kChecksPerSave 3, the checks that find the change count 1 and 2, and the third
    // saves and returns Save's result.
    if (++m_saveChecks < kChecksPerSave)
        return 1;
    m_saveChecks = 0;
    return Save();
}

// ---- Document helpers (lock held) -----------------------------------------------------------------

void XMLDeviceInfo::EnsureDocument()
{
    // A document without children gets an XML declaration first, so the elements added later
    // follow it.
    if (m_doc->NoChildren())
        m_doc->InsertEndChild(m_doc->NewDeclaration());
}

XMLElement* XMLDeviceInfo::TopLevel(const char* name) const
{
    // The const_cast lets const lookups hand back elements that the locked mutators then change.
    return const_cast<XMLElement*>(m_doc->FirstChildElement(name));
}

XMLElement* XMLDeviceInfo::TopLevelOrAppend(const char* name)
{
    XMLElement* e = TopLevel(name);
    if (!e) {
        EnsureDocument();
        // The first list added to an empty document is preceded by GlobalID holding the current
        // counter.
        if (!TopLevel(kGlobalId))
            SetGlobalIdLocked(m_idCounter);
        e = m_doc->NewElement(name);
        m_doc->InsertEndChild(e);
    }
    return e;
}

void XMLDeviceInfo::SetGlobalIdLocked(int id)
{
    XMLElement* e = TopLevel(kGlobalId);
    if (!e) {
        EnsureDocument();
        e = m_doc->NewElement(kGlobalId);
        m_doc->InsertEndChild(e);
    }
    SetSigned(e, "ID", id);
}

bool XMLDeviceInfo::TakeId(int* id)
{
    if (m_idCounter < 1)
        m_idCounter = 1; // 0 is the root group and means "no id"; a damaged GlobalID must not hand it out
    // A nonzero id from the caller is kept and the counter is pushed past it: with the counter at
    // 5, id 9 stays 9 and the counter becomes 10.
    if (*id != 0) {
        if (*id >= m_idCounter)
            m_idCounter = PastId(*id); // a kept id is never handed out again
        return true;
    }
    // At kNoIdLeft no id is handed out and the caller's add fails.
    if (m_idCounter >= kNoIdLeft)
        return false;
    *id = m_idCounter++;
    return true;
}

XMLElement* XMLDeviceInfo::FindOrgElement(int id) const
{
    const XMLElement* info = TopLevel(kOrgInfo);
    if (!info)
        return nullptr;
    // Depth first in document order; an element without ID or OrgID is skipped with its subtree.
    std::vector<const XMLElement*> stack;
    // Children are pushed last to first, so the first child is popped first and the walk keeps
    // document order.
    for (const XMLElement* c = info->LastChildElement(kOrg); c; c = c->PreviousSiblingElement(kOrg))
        stack.push_back(c);
    while (!stack.empty()) {
        const XMLElement* e = stack.back();
        stack.pop_back();
        int eid = 0, parent = 0;
        if (!ReadNumber(e, "ID", &eid) || !ReadNumber(e, "OrgID", &parent))
            continue;
        // When ids repeat, the first match in document order wins.
        if (eid == id)
            return const_cast<XMLElement*>(e);
        for (const XMLElement* c = e->LastChildElement(kOrg); c; c = c->PreviousSiblingElement(kOrg))
            stack.push_back(c);
    }
    return nullptr;
}

XMLElement* XMLDeviceInfo::FindDeviceElement(int id) const
{
    const XMLElement* info = TopLevel(kDeviceInfo);
    for (const XMLElement* e = info ? info->FirstChildElement(kDevice) : nullptr; e;
         e = e->NextSiblingElement(kDevice)) {
        DEVICE_INFO dev;
        // Only an element readable in full can match: one missing an attribute is never found by
        // id here, though DeleteOrgDevices still removes it by its OrgID.
        if (ReadDevice(e, &dev) == kOk && dev.nDevID == id)
            return const_cast<XMLElement*>(e);
    }
    return nullptr;
}

XMLElement* XMLDeviceInfo::FindVideoElement(const VIDEO_CHANNEL& video) const
{
    const XMLElement* info = TopLevel(kVideoInfo);
    for (const XMLElement* e = info ? info->FirstChildElement(kVideo) : nullptr; e;
         e = e->NextSiblingElement(kVideo)) {
        VIDEO_CHANNEL v;
        // Matching uses VIDEO_CHANNEL's operator==; the first equal element wins.
        if (ReadVideo(e, &v) == kOk && v == video)
            return const_cast<XMLElement*>(e);
    }
    return nullptr;
}

void XMLDeviceInfo::RemoveElement(XMLElement* e)
{
    // A walk cursor on the removed element moves to its next sibling with the same tag, so the
    // next GetNext call skips nothing and touches no freed element.
    if (e == m_deviceCursor)
        m_deviceCursor = e->NextSiblingElement(kDevice);
    if (e == m_videoCursor)
        m_videoCursor = e->NextSiblingElement(kVideo);
    if (e == m_orgCursor)
        m_orgCursor = e->NextSiblingElement(kOrg);
    e->Parent()->DeleteChild(e);
}

// ---- GlobalID -------------------------------------------------------------------------------------

int XMLDeviceInfo::ReadGlobalId(int* id)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    int result = kOk;
    const XMLElement* global = TopLevel(kGlobalId);
    int value = 0;
    // A missing GlobalID or one without ID leaves the counter and *id as they were, but the scan
    // below still runs.
    if (!global)
        result = kNotFound;
    else if (!ReadNumber(global, "ID", &value))
        result = kMissingAttribute;
    else {
        m_idCounter = value;
        if (id)
            *id = value;
    }
    // A GlobalID behind the ids in the file (edited or damaged) must not hand out a used id.
    int highest = -1;
    if (const XMLElement* orgs = TopLevel(kOrgInfo)) {
        // Every Org at any depth is visited; the visiting order does not matter, since only the
        // highest id counts.
        std::vector<const XMLElement*> stack{orgs};
        while (!stack.empty()) {
            const XMLElement* e = stack.back();
            stack.pop_back();
            for (const XMLElement* c = e->FirstChildElement(kOrg); c; c = c->NextSiblingElement(kOrg)) {
                int oid = 0;
                if (ReadNumber(c, "ID", &oid))
                    highest = std::max(highest, oid);
                stack.push_back(c);
            }
        }
    }
    if (const XMLElement* devices = TopLevel(kDeviceInfo))
        for (const XMLElement* e = devices->FirstChildElement(kDevice); e;
             e = e->NextSiblingElement(kDevice)) {
            int did = 0;
            if (ReadNumber(e, "ID", &did))
                highest = std::max(highest, did);
        }
    // Example: GlobalID 4 with a device of id 7 in the file moves the counter to 8, while *id
    // still reports 4.
    if (highest >= m_idCounter)
        m_idCounter = PastId(highest);
    // The result tells only about GlobalID; the counter is raised even when it reports kNotFound.
    return result;
}

void XMLDeviceInfo::SetGlobalId(int id)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Only the element's value changes here; the in-memory counter stays as it is.
    SetGlobalIdLocked(id);
    m_changed = true;
}

// ---- Organisations --------------------------------------------------------------------------------

int XMLDeviceInfo::AddOrg(ORG_INFO* org)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // A parent id not in the document is not an error: the new group goes directly under OrgInfo.
    XMLElement* parent = FindOrgElement(org->nParentID);
    // Refused when the parent already sits at kMaxOrgNesting, as the new group would be one level
    // deeper.
    if (parent && OrgDepth(parent) >= kMaxOrgNesting)
        return -1;
    // The id is taken only after the depth check, so a refused add uses no id.
    if (!TakeId(&org->nOrgID))
        return -1;
    XMLElement* info = TopLevelOrAppend(kOrgInfo);
    XMLElement* e = m_doc->NewElement(kOrg);
    WriteOrg(e, *org);
    (parent ? parent : info)->InsertEndChild(e);
    // GlobalID gets the counter after each add, so the file's counter lies past the new id.
    SetGlobalIdLocked(m_idCounter);
    m_changed = true;
    // The caller's record also carries the id, new or its own, through the pointer.
    return org->nOrgID;
}

bool XMLDeviceInfo::ModifyOrg(const ORG_INFO& org)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    XMLElement* e = FindOrgElement(org.nOrgID);
    if (!e)
        return false;
    int oldParent = 0;
    // A missing OrgID reads as 0, the root's id.
    ReadNumber(e, "OrgID", &oldParent);
    // A group given itself as parent is not moved, but its attributes, that parent included, are
    // still written.
    if (oldParent != org.nParentID && org.nParentID != org.nOrgID) {
        // The tree is kept by nesting: a new parent moves the element into the parent's element.
        XMLElement* parent = FindOrgElement(org.nParentID);
        // Refused when the new parent is unknown, lies inside the moved group, or the subtree
        // would pass kMaxOrgNesting: a parent at depth 2 and a subtree 2 levels high give 4.
        if (!parent || IsInside(parent, e) || OrgDepth(parent) + OrgHeight(e) > kMaxOrgNesting)
            return false;
        // The org cursor leaves the element before it moves, since after the move its siblings are
        // the new parent's children.
        if (e == m_orgCursor)
            m_orgCursor = e->NextSiblingElement(kOrg);
        parent->InsertEndChild(e);
    }
    WriteOrg(e, org);
    m_changed = true;
    return true;
}

int XMLDeviceInfo::DeleteOrg(int id, bool removeSelf)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Without OrgInfo nothing is removed, not even devices that name the group.
    if (!TopLevel(kOrgInfo))
        return kOk;
    // The descendants are listed first, because their devices are found by OrgID after their
    // elements are gone.
    std::vector<ORG_INFO> descendants;
    GetChildOrgsLocked(id, &descendants, true);
    if (XMLElement* e = FindOrgElement(id)) {
        // With removeSelf false the group stays, and only its child groups go, each with its
        // subtree.
        if (removeSelf) {
            RemoveElement(e);
        } else {
            while (XMLElement* child = e->FirstChildElement(kOrg))
                RemoveElement(child);
        }
    }
    // The group's own devices are removed in both cases.
    DeleteOrgDevicesLocked(id);
    for (const ORG_INFO& d : descendants)
        DeleteOrgDevicesLocked(d.nOrgID);
    m_changed = true;
    return kOk;
}

int XMLDeviceInfo::GetChildOrgs(int id, std::vector<ORG_INFO>* out, bool recursive)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    GetChildOrgsLocked(id, out, recursive);
    return kOk;
}

void XMLDeviceInfo::GetChildOrgsLocked(int id, std::vector<ORG_INFO>* out, bool recursive) const
{
    const XMLElement* e = FindOrgElement(id);
    // An unknown group or a null list adds nothing; results are appended to what out already
    // holds.
    if (!e || !out)
        return;
    // Preorder: each child followed by its own descendants.
    std::vector<const XMLElement*> stack;
    for (const XMLElement* c = e->LastChildElement(kOrg); c; c = c->PreviousSiblingElement(kOrg))
        stack.push_back(c);
    while (!stack.empty()) {
        const XMLElement* c = stack.back();
        stack.pop_back();
        ORG_INFO org;
        ReadOrg(c, &org);
        out->push_back(org);
        // Without recursive, only the direct children are listed.
        if (recursive)
            for (const XMLElement* g = c->LastChildElement(kOrg); g; g = g->PreviousSiblingElement(kOrg))
                stack.push_back(g);
    }
}

bool XMLDeviceInfo::HasOrg(int id)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return FindOrgElement(id) != nullptr;
}

int XMLDeviceInfo::GetFirstOrg(ORG_INFO* out)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // The walk covers only the groups directly in OrgInfo; nested groups are reached through
    // GetChildOrgs.
    m_orgCursor = FirstChild(TopLevel(kOrgInfo), kOrg);
    return StepWalk(&m_orgCursor, kOrg, &ReadOrg, out);
}

int XMLDeviceInfo::GetNextOrg(ORG_INFO* out)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return StepWalk(&m_orgCursor, kOrg, &ReadOrg, out);
}

// ---- Devices --------------------------------------------------------------------------------------

int XMLDeviceInfo::AddDevice(DEVICE_INFO* device)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Returns 0 when no id is left, since 0 is never handed out as an id.
    if (!TakeId(&device->nDevID))
        return 0;
    XMLElement* info = TopLevelOrAppend(kDeviceInfo);
    XMLElement* e = m_doc->NewElement(kDevice);
    WriteDevice(e, *device);
    info->InsertEndChild(e);
    SetGlobalIdLocked(m_idCounter);
    m_changed = true;
    return device->nDevID;
}

bool XMLDeviceInfo::ModifyDevice(int id, const DEVICE_INFO& device)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        XMLElement* e = FindDeviceElement(id);
        if (!e)
            return false;
        // Every attribute is rewritten from the new record, the ID included, so a record carrying
        // another id renumbers the element.
        WriteDevice(e, device);
        // Marked first: when the write below fails, the saver writes the change later.
        m_changed = true;
    }
    // Saved at once, outside the lock, because Save takes m_mutex itself; its result is not
    // returned.
    Save();
    return true;
}

int XMLDeviceInfo::DeleteDevice(int id)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    XMLElement* e = FindDeviceElement(id);
    if (!e)
        return kNotFound;
    RemoveElement(e);
    m_changed = true;
    return kOk;
}

int XMLDeviceInfo::DeleteOrgDevices(int orgId)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return DeleteOrgDevicesLocked(orgId);
}

int XMLDeviceInfo::DeleteOrgDevicesLocked(int orgId)
{
    XMLElement* info = TopLevel(kDeviceInfo);
    for (XMLElement* e = info ? info->FirstChildElement(kDevice) : nullptr; e;) {
        // The next sibling is taken before e may be freed.
        XMLElement* next = e->NextSiblingElement(kDevice);
        int org = 0;
        // Only the OrgID is read, so a device missing other attributes still goes with its group.
        if (ReadNumber(e, "OrgID", &org) && org == orgId) {
            RemoveElement(e);
            m_changed = true;
        }
        e = next;
    }
    return kOk;
}

int XMLDeviceInfo::GetFirstDevice(DEVICE_INFO* out)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_deviceCursor = FirstChild(TopLevel(kDeviceInfo), kDevice);
    return StepWalk(&m_deviceCursor, kDevice, &ReadDevice, out);
}

int XMLDeviceInfo::GetNextDevice(DEVICE_INFO* out)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return StepWalk(&m_deviceCursor, kDevice, &ReadDevice, out);
}

namespace {
// Visits the readable Device elements until visit returns true.
template <typename F> bool AnyDevice(const XMLElement* info, F visit)
{
    for (const XMLElement* e = info ? info->FirstChildElement(kDevice) : nullptr; e;
         e = e->NextSiblingElement(kDevice)) {
        DEVICE_INFO dev;
        if (XMLDeviceInfo::ReadDevice(e, &dev) == XMLDeviceInfo::kOk && visit(dev))
            return true;
    }
    return false;
}
} // namespace

bool XMLDeviceInfo::IsDeviceNameUsed(const char* name)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return AnyDevice(TopLevel(kDeviceInfo),
                     [name](const DEVICE_INFO& d) { return FieldEquals(d.szDevName, name); });
}

bool XMLDeviceInfo::IsAddressPortUsed(const char* address, int port)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return AnyDevice(TopLevel(kDeviceInfo), [address, port](const DEVICE_INFO& d) {
        // The port and the address must both match; the same address on another port counts as
        // free.
        return d.dwPort == port && FieldEquals(d.szDevIP, address);
    });
}

bool XMLDeviceInfo::IsMacUsed(const char* mac)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return AnyDevice(TopLevel(kDeviceInfo),
                     [mac](const DEVICE_INFO& d) { return FieldEquals(d.szMac, mac); });
}

// ---- Video channels -------------------------------------------------------------------------------

int XMLDeviceInfo::AddVideo(const VIDEO_CHANNEL& video, const VIDEO_CHANNEL* neighbour, bool place)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    XMLElement* info = TopLevelOrAppend(kVideoInfo);
    XMLElement* e = m_doc->NewElement(kVideo);
    WriteVideo(e, video);
    // With place and a neighbour, the channel goes right after the neighbour's element, or first
    // when the neighbour's nDevID is -1 or it is not found; otherwise it is appended at the end.
    if (place && neighbour) {
        XMLElement* after = neighbour->nDevID == -1 ? nullptr : FindVideoElement(*neighbour);
        if (after)
            info->InsertAfterChild(after, e);
        else
            info->InsertFirstChild(e);
    } else {
        info->InsertEndChild(e);
    }
    m_changed = true;
    return kOk;
}

int XMLDeviceInfo::DeleteVideo(int devId, int orgId, int channel)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!TopLevel(kVideoInfo))
        return kNotFound;
    XMLElement* e = FindVideoElement(VIDEO_CHANNEL{devId, orgId, channel});
    if (!e)
        return kNotFound;
    // Only the first equal element is removed; a duplicate stays.
    RemoveElement(e);
    m_changed = true;
    return kOk;
}

bool XMLDeviceInfo::HasVideo(int devId, int orgId, int channel)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return FindVideoElement(VIDEO_CHANNEL{devId, orgId, channel}) != nullptr;
}

int XMLDeviceInfo::GetFirstVideo(VIDEO_CHANNEL* out)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_videoCursor = FirstChild(TopLevel(kVideoInfo), kVideo);
    return StepWalk(&m_videoCursor, kVideo, &ReadVideo, out);
}

int XMLDeviceInfo::GetNextVideo(VIDEO_CHANNEL* out)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return StepWalk(&m_videoCursor, kVideo, &ReadVideo, out);
}

void XMLDeviceInfo::Clear()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // The path, the counter and the flags stay; Save refuses the empty document with kNoPath until
    // a load or an add fills it.
    m_doc->Clear();
    m_deviceCursor = m_videoCursor = m_orgCursor = nullptr;
}

// ---- Element readers and writers ------------------------------------------------------------------

int XMLDeviceInfo::ReadDevice(const XMLElement* e, DEVICE_INFO* out)
{
    // Every attribute is read even after one is missing, so the record is filled as far as the
    // element allows; text fields do not count towards the result.
    bool ok = ReadNumber(e, "ID", &out->nDevID);
    ok &= ReadNumber(e, "bIp", &out->Model);
    ReadText(e, "MAC", out->szMac);
    ReadText(e, "DevName", out->szDevName);
    ReadText(e, "Adress", out->szDevIP);
    ok &= ReadNumber(e, "Port", &out->dwPort);
    ReadText(e, "UserName", out->szUserName);
    ReadText(e, "PassWord", out->szPassWord);
    ok &= ReadNumber(e, "TotalChannel", &out->nTotalChannel);
    ok &= ReadNumber(e, "DigitChannel", &out->nDigitChannel);
    ok &= ReadNumber(e, "AlarmChannel", &out->nAlarmInChannel);
    ok &= ReadNumber(e, "DevFac", &out->devcFac);
    ok &= ReadNumber(e, "DevType", &out->devcType);
    ok &= ReadNumber(e, "OrgID", &out->nOrgID);
    return ok ? kOk : kMissingAttribute;
}

void XMLDeviceInfo::WriteDevice(XMLElement* e, const DEVICE_INFO& d)
{
    // This order is the order of a new element's attributes in the file; a rewrite keeps it.
    SetUnsigned(e, "ID", d.nDevID);
    SetSigned(e, "bIp", d.Model);
    SetText(e, "MAC", d.szMac);
    SetText(e, "DevName", d.szDevName);
    SetText(e, "Adress", d.szDevIP);
    // The port is written unsigned, as the ids are; a negative value is stored as its 32-bit
    // unsigned text and reads back unchanged.
    SetUnsigned(e, "Port", d.dwPort);
    SetText(e, "UserName", d.szUserName);
    SetText(e, "PassWord", d.szPassWord);
    SetSigned(e, "TotalChannel", d.nTotalChannel);
    SetSigned(e, "DigitChannel", d.nDigitChannel);
    SetSigned(e, "AlarmChannel", d.nAlarmInChannel);
    SetSigned(e, "DevFac", d.devcFac);
    SetSigned(e, "DevType", d.devcType);
    SetUnsigned(e, "OrgID", d.nOrgID);
}

int XMLDeviceInfo::ReadOrg(const XMLElement* e, ORG_INFO* out)
{
    bool ok = ReadNumber(e, "ID", &out->nOrgID);
    ok &= ReadNumber(e, "OrgID", &out->nParentID);
    ReadText(e, "OrgName", out->szOrgName);
    // The first group keeps the name the first run gave it in the language of that day: a default
    // name of any language reads in the language in use (the document keeps what it holds).
    if (ok && out->nOrgID == 0 && out->szOrgName[0] != '\0' &&
        CInitLanguage::GetInstance()->IsTextOfKeyInAnyLanguage(kFirstGroupKey,
                                                               QString::fromUtf8(out->szOrgName)))
        CopyUtf8Field(out->szOrgName, Translate(kFirstGroupKey).toUtf8().constData());
    // OrgType is optional: a missing one reads as 0 and does not fail the read.
    out->nOrgType = 0;
    ReadNumber(e, "OrgType", &out->nOrgType);
    return ok ? kOk : kMissingAttribute;
}

void XMLDeviceInfo::WriteOrg(XMLElement* e, const ORG_INFO& org)
{
    SetUnsigned(e, "ID", org.nOrgID);
    SetUnsigned(e, "OrgID", org.nParentID);
    SetText(e, "OrgName", org.szOrgName);
    SetSigned(e, "OrgType", org.nOrgType);
}

int XMLDeviceInfo::ReadVideo(const XMLElement* e, VIDEO_CHANNEL* out)
{
    // All three attributes are needed for kOk, so FindVideoElement matches only complete elements.
    bool ok = ReadNumber(e, "ID", &out->nDevID);
    ok &= ReadNumber(e, "ChannelNo", &out->nChannel);
    ok &= ReadNumber(e, "OrgID", &out->nOrgID);
    return ok ? kOk : kMissingAttribute;
}

void XMLDeviceInfo::WriteVideo(XMLElement* e, const VIDEO_CHANNEL& video)
{
    SetUnsigned(e, "ID", video.nDevID);
    SetSigned(e, "ChannelNo", video.nChannel);
    SetUnsigned(e, "OrgID", video.nOrgID);
}
