/*
 * Keeps the user accounts in an XML file at the context's user-info path, with no copy in memory.
 * Each call opens that file into a RecordDocument, finds User records by name, id or roleID, and
 * saves the whole document again only after it changed something. Reads return attribute text, and
 * writes go through AddRecord, SetExistingAttribute and WriteChannelRights. Each call maps a
 * failed open in its own way: calls that edit one user report a missing file as no such user, and
 * calls that act on a whole role treat it as a role with no users. Apart from the constant layout,
 * the only shared state is the notice handler that ChangePassword calls.
 */
#include "XMLUserInfo.h"

#include "CAppContext.h"
#include "CInitLanguage.h"
#include "TextCipher.h"
#include "XmlRecordFile.h"

using tinyxml2::XMLElement;

namespace {

constexpr const char* kRoot = "UserInfo";
constexpr const char* kRecord = "User";
// The root holds MaxID and the Users list, Users holds User records, and a User may hold chnl
// children for its channel rights.
const XmlShape kShape{kRoot, {{kRoot, {"MaxID", "Users"}}, {"Users", {kRecord}}, {kRecord, {"chnl"}}}};
const RecordLayout kUsers{kShape, {"Users"}, "Users", kRecord, {kRecord}, false};

std::function<void(const QString&)>& NoticeHandler()
{
    // This is a function-local static, so it is built on first use and stays empty until
    // SetNoticeHandler installs a handler.
    static std::function<void(const QString&)> handler;
    return handler;
}

QString UserFilePath()
{
    return CAppContext::GetInstance()->strUserInfoPath;
}

int Open(RecordDocument* doc)
{
    return OpenRecordDocument(UserFilePath(), kUsers, doc);
}

int Save(const RecordDocument& doc)
{
    return doc.Save(UserFilePath());
}

// Every getter loads the file again, so reading five attributes of one user reads the file five
// times. A file that cannot be opened gives a null QString.
QString UserAttribute(const QString& name, const char* attribute)
{
    RecordDocument doc;
    if (Open(&doc) != kStoreOk)
        return QString();
    return XmlAttributeText(FindRecord(doc.root, kRecord, "name", name), attribute);
}

// The mask in a deciphered rights text: its leading decimal number.
bool DecipherMask(const QString& hex, const QString& suffix, int* mask)
{
    QByteArray plain;
    if (!DecryptFromHex(hex.toUtf8(), suffix.toUtf8(), &plain))
        return false;
    *mask = LeadingInt(plain.constData());
    return true;
}

} // namespace

XMLUserInfo::XMLUserInfo()
{
    // The constructor only makes sure the file exists. Every other member is static and works
    // without an instance.
    EnsureUserFile();
}

int XMLUserInfo::EnsureUserFile()
{
    return EnsureRecordFile(UserFilePath(), kUsers);
}

int XMLUserInfo::CreateUserFile()
{
    RecordDocument doc;
    BuildFreshRecordDocument(&doc.doc, kUsers);
    return Save(doc);
}

bool XMLUserInfo::FileHoldsNoUser(const QString& path)
{
    RecordDocument doc;
    const int result = OpenRecordDocument(path, kUsers, &doc);
    // Only a failed open caused by there being no file counts as empty. Any other failure may hide
    // users, so it answers false.
    if (result != kStoreOk)
        return result == kStoreFileError && doc.file.FoundNoFile();
    // A user wherever the file keeps it, as the login's search finds it.
    for (XMLElement* e = doc.root->FirstChildElement(); e; e = e->NextSiblingElement()) {
        if (FindXmlElement(e, kRecord, QString(), QString()))
            return false;
    }
    return true;
}

bool XMLUserInfo::UserExists(const QString& name)
{
    RecordDocument doc;
    return Open(&doc) == kStoreOk && FindRecord(doc.root, kRecord, "name", name);
}

QString XMLUserInfo::GetUserPassword(const QString& name)
{
    return UserAttribute(name, "pwd");
}

QString XMLUserInfo::GetUserRoleId(const QString& name)
{
    return UserAttribute(name, "roleID");
}

QString XMLUserInfo::GetUserId(const QString& name)
{
    return UserAttribute(name, "id");
}

QString XMLUserInfo::GetUserRight(const QString& name)
{
    return UserAttribute(name, "right");
}

QString XMLUserInfo::GetUserDesc(const QString& name)
{
    return UserAttribute(name, "desc");
}

// Neither a file that cannot be opened nor an unknown name touches out, and entries already in it
// are kept.
void XMLUserInfo::GetUserChannelRights(QMap<QString, QString>& out, const QString& name)
{
    RecordDocument doc;
    if (Open(&doc) != kStoreOk)
        return;
    if (const XMLElement* user = FindRecord(doc.root, kRecord, "name", name))
        ReadChannelRights(user, out);
}

bool XMLUserInfo::GetUsersOfRole(QMap<QString, QString>& out, const QString& roleId)
{
    RecordDocument doc;
    if (Open(&doc) != kStoreOk)
        return false;
    for (const XMLElement* user : RecordsById(doc.root, kRecord)) {
        if (XmlAttributeText(user, "roleID") == roleId)
            out.insert(XmlAttributeText(user, "id"), XmlAttributeText(user, "name"));
    }
    return true;
}

bool XMLUserInfo::GetUserNames(QStringList& out)
{
    RecordDocument doc;
    if (Open(&doc) != kStoreOk)
        return false;
    for (const XMLElement* user : RecordsById(doc.root, kRecord))
        out << XmlAttributeText(user, "name");
    return true;
}

int XMLUserInfo::AddUser(USER_INFO user)
{
    return AddRecord(UserFilePath(), kUsers, [&](XMLElement* e) {
        // All texts are stored as UTF-8, unchanged. roleID is written as a number.
        e->SetAttribute("name", user.name.toUtf8().constData());
        e->SetAttribute("pwd", user.pwd.toUtf8().constData());
        e->SetAttribute("roleID", user.roleID);
        e->SetAttribute("right", user.right.toUtf8().constData());
        e->SetAttribute("desc", user.desc.toUtf8().constData());
        WriteChannelRights(e, user.chnl);
    });
}

int XMLUserInfo::ModifyUserImpl(const QString& id, const QString& name, uint32_t roleId, const QString* pwd,
                                const QString& desc, const QString& right, const QMap<QString, QString>& chnl)
{
    RecordDocument doc;
    const int result = Open(&doc);
    if (result != kStoreOk)
        return doc.file.FoundNoFile() ? kStoreNotFound : result;
    XMLElement* user = FindRecord(doc.root, kRecord, "id", id);
    if (!user)
        return kStoreNotFound;
    // SetExistingAttribute is used, so an attribute the record lacks is not added. The document is
    // saved even when none of these changed anything.
    SetExistingAttribute(user, "name", name);
    SetExistingAttribute(user, "roleID", QString::number(roleId));
    SetExistingAttribute(user, "desc", desc);
    SetExistingAttribute(user, "right", right);
    // A null pwd comes from ModifyUser and leaves the stored password as it was.
    if (pwd)
        SetExistingAttribute(user, "pwd", *pwd);
    WriteChannelRights(user, chnl);
    return Save(doc);
}

int XMLUserInfo::ModifyUser(const QString& id, const QString& name, uint32_t roleId, const QString& desc,
                            const QString& right, const QMap<QString, QString>& chnl)
{
    return ModifyUserImpl(id, name, roleId, nullptr, desc, right, chnl);
}

int XMLUserInfo::ModifyUserWithPassword(const QString& id, const QString& name, uint32_t roleId,
                                        const QString& pwd, const QString& desc, const QString& right,
                                        const QMap<QString, QString>& chnl)
{
    return ModifyUserImpl(id, name, roleId, &pwd, desc, right, chnl);
}

bool XMLUserInfo::ChangePassword(const QString& name, const QString& pwd)
{
    RecordDocument doc;
    if (Open(&doc) != kStoreOk) {
        // The handler is tested before the call because invoking an empty std::function throws
        // std::bad_function_call.
        if (NoticeHandler())
            NoticeHandler()(Translate("Failed to open resource file in Chinese path"));
        return false;
    }
    XMLElement* user = FindRecord(doc.root, kRecord, "name", name);
    // A user whose record has no pwd attribute is not given one, so the call answers false.
    if (!user || !SetExistingAttribute(user, "pwd", pwd))
        return false;
    return Save(doc) == kStoreOk;
}

int XMLUserInfo::DeleteUser(const QString& name)
{
    RecordDocument doc;
    const int result = Open(&doc);
    if (result != kStoreOk)
        return doc.file.FoundNoFile() ? kStoreNotFound : result;
    XMLElement* user = FindRecord(doc.root, kRecord, "name", name);
    if (!user)
        return kStoreNotFound;
    // This removes the element from whatever parent holds it, together with its chnl children.
    user->Parent()->DeleteChild(user);
    return Save(doc);
}

int XMLUserInfo::DeleteUsersOfRole(const QString& roleId)
{
    if (roleId.isEmpty())
        return kStoreNotFound; // names no role: users without one are not "its" users
    RecordDocument doc;
    const int result = Open(&doc);
    if (result != kStoreOk)
        return doc.file.FoundNoFile() ? kStoreOk : result; // no file: the role has no users
    bool removed = false;
    for (XMLElement* user : RecordsById(doc.root, kRecord)) {
        if (XmlAttributeText(user, "roleID") == roleId) {
            user->Parent()->DeleteChild(user);
            removed = true;
        }
    }
    // When no user matched, nothing is saved and the file keeps its timestamp and content.
    return removed ? Save(doc) : kStoreOk;
}

int XMLUserInfo::ApplyRoleRight(const QString& roleId, int roleMask)
{
    if (roleId.isEmpty())
        return kStoreNotFound;
    RecordDocument doc;
    const int result = Open(&doc);
    if (result != kStoreOk)
        return doc.file.FoundNoFile() ? kStoreOk : result;
    bool changed = false;
    for (XMLElement* user : RecordsById(doc.root, kRecord)) {
        if (XmlAttributeText(user, "roleID") != roleId)
            continue;
        const QString name = XmlAttributeText(user, "name");
        int mask = 0; // a right that cannot be deciphered grants nothing
        DecipherMask(XmlAttributeText(user, "right"), name, &mask);
        QByteArray hex;
        // For example, a deciphered mask of 13 (binary 1101) with roleMask 6 (0110) keeps 4
        // (0100), which is enciphered with the user's name as suffix. Returning early skips Save,
        // so users already changed in memory are discarded too.
        if (!EncryptToHex(QByteArray::number(mask & roleMask), name.toUtf8(), &hex))
            return kStoreNoAttribute; // nothing written: no user may keep more than the role allows
        // This is only true when the user already had a right attribute that was replaced. A user
        // without one is not given one.
        changed |= SetExistingAttribute(user, "right", QString::fromLatin1(hex));
    }
    return changed ? Save(doc) : kStoreOk;
}

tinyxml2::XMLElement* XMLUserInfo::FindElement(XMLElement* node, const QString& name, const QString& attrName,
                                               const QString& attrValue)
{
    return FindXmlElement(node, name.toUtf8().constData(), attrName, attrValue);
}

void XMLUserInfo::SetNoticeHandler(std::function<void(const QString&)> handler)
{
    // Installing an empty function turns the notices off again.
    NoticeHandler() = std::move(handler);
}
