/*
 * Holds the program's single DDNS record and carries out one device lookup. LoadSettings fills the
 * record from the INI file. QueryDevice connects with those fields, queries the id and closes the
 * connection before it answers. ReadDdnsAnswer then picks the address and port out of the raw
 * answer that QueryDevice copied. A host-name server is resolved on its first lookup and its
 * dotted address is kept in szResolved until a connection fails, so LoadSettings must run before
 * any lookup, and it clears that cache each time it reads.
 */
#include "DdnsServerInfo.h"

#include <QDir>
#include <QHostAddress>
#include <QHostInfo>
#include <QSettings>
#include <cstring>

#include "ConfigValue.h"
#include "Farlook.h"
#include "FieldText.h"
#include "ProgramDir.h"
#include "TextKey.h"

namespace {

// Constant-initialised, so it exists before any code that runs before main could ask for it.
DdnsServerInfo g_ddnsServerInfo;

const char* const kDdnsErrorTexts[10] = {
    "DDNS Interal Error",
    "DDNSNo Error",
    "DDNS Invalid Ip or Port",
    "DDNS Cannot Connect to The DDNS Server",
    "DDNS Send Login Request Failed",
    "DDNS User Name or Password Is Not Correct",
    "DDNS Login to The DDNS Server Timeout",
    "DDNS Send Query By ID Request Failed",
    "DDNS The Device of This ID Is Not Existed",
    "DDNS Query By ID Timeout",
};

// QueryDevice reports this code when no connection to the server could be made; it selects the
// text at index 3.
constexpr int kConnectFailed = 3;

// The array reference carries the field's size N, so each setting is cut to exactly the bytes its
// field holds.
template <size_t N> void CopySetting(char (&field)[N], const QSettings& settings, const char* key)
{
    const QByteArray text = SettingText(settings, QLatin1String(key)).toUtf8();
    CopyUtf8Field(field, N, text.constData(), size_t(text.size()));
}

// Reads 32 bits from a position that need not be aligned; memcpy avoids a misaligned load and
// keeps the host's byte order.
int32_t ReadInt32(const unsigned char* p)
{
    int32_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

} // namespace

std::mutex DdnsServerInfoMutex;

DdnsServerInfo* DdnsServerInfo::GetInstance()
{
    std::lock_guard<std::mutex> lock(DdnsServerInfoMutex);
    return &g_ddnsServerInfo;
}

bool DdnsServerInfo::LoadSettings()
{
    const QDir user(ProgramDir() + QStringLiteral("/../User"));
    if (!user.exists() || !user.isReadable())
        return false;
    const QString path = user.absoluteFilePath(QStringLiteral("Config.ini"));
    // A damaged file is refused as a whole, and the record keeps its earlier contents.
    if (FileHoldsSerialisedVariant(path)) {
        qWarning("ddns: %s is damaged (it holds a serialised value); the DDNS settings are not read",
                 qPrintable(path));
        return false;
    }
    const QSettings settings(path, QSettings::IniFormat);
    CopySetting(szServer, settings, "DDNS/ServerIP");
    CopySetting(szLoginName, settings, "DDNS/LoginName");
    CopySetting(szPassword, settings, "DDNS/LoginPwd");
    nPort = SettingWholeNumber(settings, QStringLiteral("DDNS/ServerPort"));
    QHostAddress numeric;
    // setAddress fails for anything that is not a numeric address, so such a server is marked as a
    // host name and resolved at lookup time.
    bHostName = !numeric.setAddress(QString::fromUtf8(szServer));
    // Clearing the cached address makes the next lookup resolve the newly read name.
    szResolved[0] = 0;
    return true;
}

bool DdnsServerInfo::QueryDevice(const char* devId, unsigned char* answer, int* error)
{
    QByteArray server;
    // A numeric server is used as it stands; a host name uses the address cached by an earlier
    // lookup when there is one.
    if (!bHostName) {
        server = QByteArray(szServer, int(strnlen(szServer, sizeof szServer)));
    } else if (szResolved[0]) {
        server = QByteArray(szResolved, int(strnlen(szResolved, sizeof szResolved)));
    } else {
        // The DDNS client speaks IPv4: the first IPv4 address of the name. None leaves the address
        // empty, and the connection below fails.
        const QHostInfo info = QHostInfo::fromName(QString::fromUtf8(szServer));
        for (const QHostAddress& a : info.addresses()) {
            if (a.protocol() == QAbstractSocket::IPv4Protocol) {
                server = a.toString().toUtf8();
                CopyUtf8Field(szResolved, sizeof szResolved, server.constData(), size_t(server.size()));
                break;
            }
        }
    }
    const int connection = Farlook_ConnectDDNSServer(server.constData(), nPort);
    if (connection < 0) {
        szResolved[0] = 0; // the next lookup resolves the host name again
        if (error)
            *error = kConnectFailed;
        return false;
    }
    FARLOOK_ANSWER entry;
    std::memset(&entry, 0, sizeof entry);
    const int result = Farlook_QueryDevByID(connection, devId, &entry, kQueryTimeoutMs);
    // The connection is closed before the result is looked at, so neither outcome leaves it open.
    Farlook_Close(connection);
    if (result != FARLOOK_OK) {
        if (error)
            *error = result; // the caller shows why the lookup failed
        return false;
    }
    static_assert(sizeof entry == kAnswerBytes, "the answer is the client's entry");
    if (answer)
        std::memcpy(answer, &entry, sizeof entry);
    return true;
}

void GetDdnsErrorText(int code, QString* text)
{
    *text = code >= 0 && code < 10 ? QString::fromLatin1(kDdnsErrorTexts[code])
                                   : QStringLiteral(TEXT_KEY("Tip.DDNS UnKnown Error"));
}

DdnsDeviceAddress ReadDdnsAnswer(const unsigned char* answer)
{
    DdnsDeviceAddress out;
    if (!answer)
        return out;
    // The address field starts at byte 64 and ends where the one port starts at 132, so at most 68
    // bytes are read even without a terminating zero.
    const char* address = reinterpret_cast<const char*>(answer + 64);
    out.address = QString::fromUtf8(address, int(strnlen(address, 132 - 64)));
    const int32_t web = ReadInt32(answer + 140), media = ReadInt32(answer + 144),
                  mobile = ReadInt32(answer + 148);
    // For example, with 140, 144 and 148 all 0 the port comes from byte 132; if any one of the
    // three is non-zero, the media port is taken, even when it is 0 itself.
    out.port = web == 0 && media == 0 && mobile == 0 ? ReadInt32(answer + 132) : media;
    return out;
}
