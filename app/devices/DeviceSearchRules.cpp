/*
 * Supports the device search page without widgets. SearchProgress counts result notices against
 * the total a summary notice announces. NewResultRows walks the data manager's search results for
 * a family and keeps addresses that are neither shown yet nor in the device list. AddTicked turns
 * ticked rows back into devices through FillDeviceFromSearch and adds them via the main frame,
 * logging each one. AddedNotice words the outcome, OverNetLogin fills a login record for a found
 * device, and PostOperationLog posts a log line to the GUI.
 */
#include "DeviceSearchRules.h"

#include <QDateTime>

#include "CAppContext.h"
#include "CDataManager.h"
#include "CInitLanguage.h"
#include "DeviceAddRules.h"
#include "DeviceTexts.h"
#include "FieldText.h"
#include "IMainFrame.h"
#include "TextKey.h"

namespace DeviceSearchRules {

const char* const kNothingTicked = TEXT_KEY("Device.Please tick at least one device!");
const char* const kConfirmAdd = TEXT_KEY("Device.Are you sure to add these devices?");
const char* const kAddedNotice = TEXT_KEY("Device.These selected devices have been added successfully.");
const char* const kSelectDevice = TEXT_KEY("Device.Please select a device!");
const char* const kChangeFailed = TEXT_KEY("Device.Change device net info error!");
const char* const kChangedNotice =
    TEXT_KEY("Device.The Net information of selected device has been changed successfully.");
const char* const kAddLogPrefix = TEXT_KEY("Device.Add device,Ip:");
const char* const kUnknownModel = TEXT_KEY("Device.Quen");

namespace {

template <size_t N> QString FieldQString(const char (&field)[N])
{
    return QString::fromStdString(FieldString(field));
}

template <size_t N> void CopyText(char (&field)[N], const QString& text)
{
    const QByteArray utf8 = text.toUtf8();
    // The text is converted to UTF-8 first, so the bytes are what gets bounded by the field size
    // N.
    CopyUtf8Field(field, N, utf8.constData(), size_t(utf8.size()));
}

bool InDeviceList(const SEARCH_DEVICE_INFO& result)
{
    const QByteArray key =
        QStringLiteral("%1:%2").arg(FieldQString(result.szDevIP)).arg(result.nPort).toUtf8();
    return DeviceRef(CDataManager::GetInstance()->GetDeviceByAddress(key.constData())) != nullptr;
}

} // namespace

void SearchProgress::Start()
{
    m_expected = 0;
    m_received = 0;
}

bool SearchProgress::OnNotice(const SearchResultNotice& notice, int* showFamily)
{
    *showFamily = -1;
    // Family -1 is a summary notice. A positive count resets the tally and starts a round; zero or
    // less reports the search done at once.
    if (notice.family == -1) {
        if (notice.count > 0) {
            m_expected = notice.count;
            m_received = 0;
            return false;
        }
        return true;
    }
    // Every other notice counts toward the total, but only a successful one with a family in 0 to
    // kMaxFamily is handed back for display.
    if (notice.result >= 0 && notice.family >= 0 && notice.family <= kMaxFamily)
        *showFamily = notice.family;
    ++m_received;
    // Equality, so done is reported once. Before any summary m_expected is 0, so the first result
    // (1) does not end the search.
    return m_received == m_expected;
}

std::vector<ResultRow> NewResultRows(int family, QSet<QString>* shownAddresses)
{
    std::vector<ResultRow> rows;
    CDataManager* mgr = CDataManager::GetInstance();
    CDataManager::SearchResultWalk walk;
    SEARCH_DEVICE_INFO result;
    for (int r = mgr->GetFirstSearchResult(&result, family, &walk); r == 0;
         r = mgr->GetNextSearchResult(&result, &walk)) {
        const QString address = FieldQString(result.szDevIP);
        // shownAddresses grows as rows are made, so an address repeated within one walk also
        // appears once.
        if (shownAddresses->contains(address) || InDeviceList(result))
            continue;
        MODEL_INFO model;
        ResultRow row;
        row.address = address;
        row.modelKey = mgr->GetModelInfo(result.devcFac, &model) == 0 ? FieldQString(model.szInfo)
                                                                      : QString::fromLatin1(kUnknownModel);
        row.typeKey = DeviceTypeKey(result.devcType);
        row.mac = FieldQString(result.szMac);
        row.port = result.nPort;
        shownAddresses->insert(address);
        rows.push_back(row);
    }
    return rows;
}

bool AnyStillStored(const std::vector<TickedRow>& ticked)
{
    for (const TickedRow& t : ticked) {
        DEVICE_INFO device;
        CopyText(device.szDevIP, t.address);
        // Stops at the first ticked address that FillDeviceFromSearch still fills.
        if (CDataManager::GetInstance()->FillDeviceFromSearch(&device) == 0)
            return true;
    }
    return false;
}

AddedDevices AddTicked(const std::vector<TickedRow>& ticked, const QString& userName, const QString& password,
                       int groupId, IMainFrame* frame)
{
    AddedDevices added;
    const QString storedUserName = DeviceAddRules::StoredUserName(userName);
    // Nothing is added without a frame or with an empty stored user name.
    if (!frame || storedUserName.isEmpty())
        return added;
    const QString logPrefix = Translate(kAddLogPrefix);
    // Ticked rows are taken in reverse, so added.rows lists them last to first.
    for (auto t = ticked.rbegin(); t != ticked.rend(); ++t) {
        DEVICE_INFO device;
        CopyText(device.szDevIP, t->address);
        // Rows no longer found, or refused by AddDevice, are skipped silently; AddedNotice reports
        // them through taken minus stored.
        if (CDataManager::GetInstance()->FillDeviceFromSearch(&device) != 0)
            continue;
        device.nOrgID = groupId;
        CopyText(device.szUserName, storedUserName);
        CopyText(device.szPassWord, password);
        if (frame->AddDevice(device) != 0)
            continue;
        PostOperationLog(logPrefix + t->address);
        added.rows.push_back(t->row);
    }
    return added;
}

QString AddedNotice(int ticked, int taken, int stored)
{
    // For example, ticked 12, taken 10 and stored 8 give three sentences: 8 of 12 added, click Add
    // again for 2, and 2 refused or gone.
    if (stored >= ticked)
        return Translate(kAddedNotice);
    QStringList parts;
    parts << Translate(TEXT_KEY("Device.Added %1 of %2 ticked devices.")).arg(stored).arg(ticked);
    if (ticked > taken)
        parts << Translate(
                     TEXT_KEY("Device.An add takes at most %1: click Add again for the %2 still ticked."))
                     .arg(kMaxBulkAdd)
                     .arg(ticked - taken);
    if (taken > stored)
        parts
            << Translate(TEXT_KEY("Device.%1 were refused or are gone from the search.")).arg(taken - stored);
    return parts.join(QLatin1Char(' '));
}

LOGININFO OverNetLogin(int row, const SEARCH_DEVICE_INFO& result, const QString& userName,
                       const QString& password)
{
    LOGININFO login;
    // Zeroed first, so every field not set here, and each text field's tail, is zero.
    std::memset(&login, 0, sizeof login);
    login.nValue4 = row;
    login.nFamilyKey = result.devcFac;
    // strnlen bounds the read to the array even when szDevIP holds no terminating zero.
    CopyUtf8Field(login.szAddress, sizeof login.szAddress, result.szDevIP,
                  strnlen(result.szDevIP, sizeof result.szDevIP));
    login.nPort = result.nPort;
    CopyText(login.szUserName, userName);
    CopyText(login.szPassWord, password);
    return login;
}

void PostOperationLog(const QString& text)
{
    LogRecordNotice notice;
    // Seconds since the epoch, UTC.
    notice.time = QDateTime::currentSecsSinceEpoch();
    notice.text = text;
    CAppContext::GetInstance()->PostGuiMessage(notice.Pack());
}

} // namespace DeviceSearchRules
