/*
 * Serves every role call straight from the role file. Each query opens a fresh RecordDocument at
 * the path from CAppContext and reads one record; each change opens the file, edits it and saves
 * it whole. The roles sit under Roles, and each role's channel rights are chnl children.
 * ModifyRole and DeleteRole update the users through XMLUserInfo before they save the role file,
 * so a failure on the user side returns before the role changes.
 */
#include "XMLRoleInfo.h"

#include "CAppContext.h"
#include "TextCipher.h"
#include "XMLUserInfo.h"
#include "XmlRecordFile.h"

using tinyxml2::XMLElement;

namespace {

constexpr const char* kRoot = "RoleInfo";
constexpr const char* kRecord = "Role";
const XmlShape kShape{kRoot, {{kRoot, {"MaxID", "Roles"}}, {"Roles", {kRecord}}, {kRecord, {"chnl"}}}};
const RecordLayout kRoles{kShape, {"Roles"}, "Roles", kRecord, {kRecord}, false};

QString RoleFilePath()
{
    // Read on each call, so a changed context path takes effect at the next call.
    return CAppContext::GetInstance()->strRoleInfoPath;
}

int Open(RecordDocument* doc)
{
    return OpenRecordDocument(RoleFilePath(), kRoles, doc);
}

int Save(const RecordDocument& doc)
{
    return doc.Save(RoleFilePath());
}

QString RoleAttribute(const char* by, const QString& value, const char* attribute)
{
    RecordDocument doc;
    if (Open(&doc) != kStoreOk)
        return QString();
    // A file that cannot be opened gives an empty string.
    return XmlAttributeText(FindRecord(doc.root, kRecord, by, value), attribute);
}

} // namespace

XMLRoleInfo::XMLRoleInfo()
{
    // The result is dropped, because a constructor has no way to return a failure.
    EnsureRoleFile();
}

int XMLRoleInfo::EnsureRoleFile()
{
    return EnsureRecordFile(RoleFilePath(), kRoles);
}

int XMLRoleInfo::CreateRoleFile()
{
    RecordDocument doc;
    // The document starts from the layout's fresh form, not from the file, so any existing roles
    // are lost when it is saved.
    BuildFreshRecordDocument(&doc.doc, kRoles);
    return Save(doc);
}

QString XMLRoleInfo::GetRoleName(const QString& id)
{
    return RoleAttribute("id", id, "name");
}

QString XMLRoleInfo::GetRoleId(const QString& name)
{
    return RoleAttribute("name", name, "id");
}

QString XMLRoleInfo::GetRoleRight(const QString& name)
{
    return RoleAttribute("name", name, "right");
}

QString XMLRoleInfo::GetRoleDesc(const QString& name)
{
    return RoleAttribute("name", name, "desc");
}

void XMLRoleInfo::GetRoleChannelRights(QMap<QString, QString>& out, const QString& name)
{
    RecordDocument doc;
    if (Open(&doc) != kStoreOk)
        return;
    if (const XMLElement* role = FindRecord(doc.root, kRecord, "name", name))
        ReadChannelRights(role, out);
}

bool XMLRoleInfo::GetRoleList(QMap<QString, QString>& out)
{
    RecordDocument doc;
    if (Open(&doc) != kStoreOk)
        return false;
    for (const XMLElement* role : RecordsById(doc.root, kRecord)) {
        if (const char* name = role->Attribute("name"))
            out.insert(XmlAttributeText(role, "id"), QString::fromUtf8(name));
    }
    return true;
}

int XMLRoleInfo::AddRole(ROLE_INFO role)
{
    return AddRecord(RoleFilePath(), kRoles, [&](XMLElement* e) {
        e->SetAttribute("name", role.name.toUtf8().constData());
        e->SetAttribute("right", role.right.toUtf8().constData());
        e->SetAttribute("desc", role.desc.toUtf8().constData());
        WriteChannelRights(e, role.chnl);
    });
}

int XMLRoleInfo::ModifyRole(const QString& id, const QString& name, const QString& desc, const QString& right,
                            const QMap<QString, QString>& chnl)
{
    RecordDocument doc;
    const int result = Open(&doc);
    if (result != kStoreOk)
        return doc.file.FoundNoFile() ? kStoreNotFound : result;
    XMLElement* role = FindRecord(doc.root, kRecord, "id", id);
    if (!role)
        return kStoreNotFound;

    // The users first: if they cannot be restricted, the role keeps its old mask too.
    QByteArray plain;
    // Users are changed only when the new right deciphers with the new name as key; the mask is
    // the leading number of the plain text.
    if (DecryptFromHex(right.toUtf8(), name.toUtf8(), &plain)) {
        const int applied =
            XMLUserInfo::ApplyRoleRight(XmlAttributeText(role, "id"), LeadingInt(plain.constData()));
        if (applied != kStoreOk)
            return applied;
    }
    SetExistingAttribute(role, "name", name);
    SetExistingAttribute(role, "desc", desc);
    SetExistingAttribute(role, "right", right);
    WriteChannelRights(role, chnl);
    return Save(doc);
}

int XMLRoleInfo::DeleteRole(const QString& name)
{
    RecordDocument doc;
    const int result = Open(&doc);
    if (result != kStoreOk)
        return doc.file.FoundNoFile() ? kStoreNotFound : result;
    XMLElement* role = FindRecord(doc.root, kRecord, "name", name);
    if (!role)
        return kStoreNotFound;
    const QString roleId = XmlAttributeText(role, "id");
    // A role without an id has no users to delete.
    if (!roleId.isEmpty()) {
        const int removed = XMLUserInfo::DeleteUsersOfRole(roleId);
        if (removed != kStoreOk)
            return removed;
    }
    // The element is removed from the in-memory document only after its users are gone; Save then
    // writes the document whole.
    role->Parent()->DeleteChild(role);
    return Save(doc);
}
