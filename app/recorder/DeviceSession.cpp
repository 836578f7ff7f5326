/*
 * Keeps one device logged in and records the main live stream of each of its channels into files
 * kept through a FileLink. A 500 ms timer drives Tick, which logs in again after the retry delay,
 * starts missing streams and drops the whole session when a stream stalls. Apply switches
 * recording on or off and starts new files when the recording window changes. Stream data arrives
 * in the static OnData callback with the Channel as its user pointer; each Channel's mutex guards
 * its stream handle and file state against the timer side, while lastDataMs and m_login are
 * atomics. Each file begins at a video key frame and rotates at the next key frame once
 * fileLimitBytes is reached.
 */
#include "DeviceSession.h"

#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QHostInfo>
#include <QTimer>
#include <cstring>

#include "DdnsServerInfo.h"
#include "DeviceLoginRules.h"
#include "DeviceRecords.h"
#include "MediaFrame.h"
#include "NetSdkApi.h"
#include "OwnFiles.h"
#include "RecordFileName.h"

namespace {

constexpr int kTickMs = 500;
constexpr int kMainStream = 0;
constexpr size_t kMaxPathBytes = 255; // the index keeps paths of at most this many bytes

int64_t NowMs()
{
    return QDateTime::currentMSecsSinceEpoch();
}

} // namespace

DeviceSession::DeviceSession(const Target& target, NetSdkApi* api, FileLink* link, const Settings& settings)
    : m_target(target), m_api(api), m_link(link), m_settings(settings)
{
    // Each Channel is heap-allocated, so its address, handed to the SDK as the callback's user
    // pointer, stays fixed while m_channels grows.
    for (int channel : target.channels) {
        auto ch = std::make_unique<Channel>();
        ch->owner = this;
        ch->channel = channel;
        m_channels.push_back(std::move(ch));
    }
}

DeviceSession::~DeviceSession() = default;

void DeviceSession::Apply(bool active, int64_t windowId, bool force)
{
    // The timer is created on the first Apply, so no login is tried before then.
    if (!m_timer) {
        m_timer = new QTimer(this);
        connect(m_timer, &QTimer::timeout, this, &DeviceSession::Tick);
        m_timer->start(kTickMs);
    }
    if (!active) {
        m_active = false;
        m_window = -1;
        // When inactive, streams stop and files close, but the login stays, so the next period
        // starts without logging in again.
        StopStreams();
        return;
    }
    m_active = true;
    // A new window, or force, rotates every open file; a channel without a stream gets its file
    // when StartStreams starts that stream.
    if (windowId != m_window || force) {
        m_window = windowId;
        for (auto& ch : m_channels) {
            bool rotated = false;
            {
                std::lock_guard<std::mutex> lock(ch->mutex);
                // The close and reopen happen under the channel lock, so OnData never writes
                // between them to a closed key.
                if (ch->stream) {
                    CloseFile(*ch);
                    OpenFile(*ch);
                    rotated = true;
                }
            }
            // The key frame is requested after the lock is released; the new file accepts data
            // only from a key frame on, because OpenFile sets waitKey.
            if (rotated)
                m_api->MakeKeyFrame(m_login.load(), ch->channel, kMainStream);
        }
    }
    // Tick runs at once, so streams start without waiting up to 500 ms.
    Tick();
}

void DeviceSession::ConnectionLost(int login)
{
    // A login of 0 means not logged in. Only a loss of the current login drops the session, so a
    // late notice for an earlier login is ignored.
    if (login != 0 && login == m_login.load())
        Drop("the device dropped the connection");
}

void DeviceSession::Shutdown()
{
    if (m_timer)
        m_timer->stop();
    m_active = false;
    StopStreams();
    // exchange reads and clears the login in one step, so only the caller that takes a nonzero
    // value logs it out.
    const int login = m_login.exchange(0);
    if (login)
        m_api->Logout(login);
}

void DeviceSession::Tick()
{
    // Logged in ahead of the periods, so that a period's file starts on time.
    const int64_t now = NowMs();
    if (!m_login.load()) {
        if (now < m_retryAtMs)
            return;
        if (!TryLogin()) {
            m_retryAtMs = now + m_settings.retryMs;
            return;
        }
    }
    // Login goes on even while inactive; streams start only while active.
    if (!m_active)
        return;
    StartStreams();
    for (auto& ch : m_channels) {
        int stream = 0;
        {
            std::lock_guard<std::mutex> lock(ch->mutex);
            stream = ch->stream;
        }
        // One stalled stream drops the whole device: with a stallMs of 10000, a stream whose last
        // data is 10001 ms old triggers a drop on this tick.
        if (stream && NowMs() - ch->lastDataMs.load() > m_settings.stallMs) {
            Drop("no data from the device");
            return;
        }
    }
}

bool DeviceSession::TryLogin()
{
    std::string address = m_target.address;
    int port = m_target.port;
    if (m_target.connectMode == CONNECT_DOMAIN) {
        // The lookup blocks the timer's thread; when it fails, the address is left empty.
        const QHostInfo host = QHostInfo::fromName(QString::fromStdString(address));
        address.clear();
        if (host.error() == QHostInfo::NoError && !host.addresses().isEmpty())
            address = host.addresses().first().toString().toStdString();
    } else if (m_target.connectMode == CONNECT_SERIAL) {
        unsigned char answer[DdnsServerInfo::kAnswerBytes] = {};
        int error = 0;
        if (!DdnsServerInfo::GetInstance()->QueryDevice(m_target.serial.c_str(), answer, &error)) {
            qWarning("recorder: device %d: the DDNS server does not know it (%d)", m_target.devId, error);
            return false;
        }
        const DdnsDeviceAddress found = ReadDdnsAnswer(answer);
        address = found.address.toStdString();
        port = found.port;
    }
    LOGIN_DEVICE_INFO info = m_target.loginInfo;
    int error = kLoginErrorNotSet;
    const int login =
        m_api->LoginDevice(address.c_str(), port, m_target.user.c_str(), m_target.password.c_str(), &info,
                           &error, LoginTypeOfConnectMode(m_target.connectMode));
    if (!login) {
        qWarning("recorder: device %d (%s:%d): login refused (%d)", m_target.devId, address.c_str(), port,
                 error);
        return false;
    }
    qInfo("recorder: device %d logged in", m_target.devId);
    m_login.store(login);
    return true;
}

void DeviceSession::StartStreams()
{
    const int login = m_login.load();
    if (!login || !m_active)
        return;
    for (auto& ch : m_channels) {
        {
            std::lock_guard<std::mutex> lock(ch->mutex);
            if (ch->stream)
                continue;
        }
        const int64_t now = NowMs();
        if (now < ch->retryAtMs)
            continue;
        int error = 0;
        const int stream = m_api->StartRealPlay(login, ch->channel, kMainStream, 0, &DeviceSession::OnData,
                                                ch.get(), &error);
        if (!stream) {
            // retryAtMs is 0 only before the first refusal since the last successful start, so the
            // warning is logged once per outage rather than on every retry.
            if (ch->retryAtMs == 0) // once until the stream starts
                qWarning("recorder: device %d channel %d: the live stream was refused (%d)", m_target.devId,
                         ch->channel + 1, error);
            ch->retryAtMs = now + m_settings.retryMs;
            continue;
        }
        ch->retryAtMs = 0;
        // The stall check counts from now, not from an old frame.
        ch->lastDataMs.store(now);
        {
            std::lock_guard<std::mutex> lock(ch->mutex);
            // Until this point the channel's stream is 0, so frames that arrive early fail
            // OnData's stream check and are dropped.
            ch->stream = stream;
            OpenFile(*ch);
        }
        m_api->AudioEnableSend(stream, 1); // a channel without sound simply sends none
        // The key frame lets the new file, which waits for one, start promptly.
        m_api->MakeKeyFrame(login, ch->channel, kMainStream);
    }
}

void DeviceSession::StopStreams()
{
    const int login = m_login.load();
    for (auto& ch : m_channels) {
        int stream = 0;
        {
            std::lock_guard<std::mutex> lock(ch->mutex);
            stream = ch->stream;
            ch->stream = 0; // later frames of the stream are dropped
            CloseFile(*ch);
        }
        if (stream)
            m_api->StopRealPlay(stream, login, ch->channel);
    }
}

void DeviceSession::Drop(const char* reason)
{
    qWarning("recorder: device %d: %s; its files are closed and it is logged in again", m_target.devId,
             reason);
    StopStreams();
    const int login = m_login.exchange(0);
    if (login)
        m_api->Logout(login);
    m_retryAtMs = NowMs() + m_settings.retryMs;
}

void DeviceSession::OpenFile(Channel& ch)
{
    // These fields are reset first, so an open that fails leaves fileKey 0, and OnData drops the
    // channel's frames until the next file is opened.
    ch.fileKey = 0;
    ch.waitKey = true;
    ch.bytes = 0;
    QString name = RecordFileName(m_target.fac, m_target.name.constData(), size_t(m_target.name.size()),
                                  ch.channel, QDateTime::currentDateTime(), QStringLiteral(".mp4"));
    // Two files of a channel within one second (a drop and a quick return, or a helper started again
    // at once beside the file it left, which the writer may not have made yet) get distinct names, and
    // a name something stands at (a file, a link, a dangling one included) is passed over for the next
    // numbered one, as every writer of the program does (ownfiles::FirstFreeName): the writer makes the
    // file new, never over anything.
    if (name == ch.lastName) {
        // nameRepeat is passed to FirstFreeName as its starting number, and the same field
        // receives the number it returns.
        ++ch.nameRepeat;
    } else {
        ch.lastName = name;
        ch.nameRepeat = 0;
    }
    const QString wanted = m_settings.folder + QLatin1Char('/') + name;
    const std::string free =
        ownfiles::FirstFreeName(QFile::encodeName(wanted).toStdString(), ch.nameRepeat, &ch.nameRepeat);
    // No free name: fileKey stays 0 and the channel's frames are dropped.
    if (free.empty()) {
        qWarning("recorder: no free name beside %s; channel %d of device %d is not recorded",
                 qPrintable(wanted), ch.channel + 1, m_target.devId);
        return;
    }
    recorderwire::FileMeta meta;
    meta.path = QFile::decodeName(QByteArray::fromStdString(free));
    // The path is measured in UTF-8 bytes, not characters, against the index's 255-byte limit.
    if (size_t(meta.path.toUtf8().size()) > kMaxPathBytes) {
        qWarning("recorder: %s is too long a path to index; channel %d of device %d is not recorded",
                 qPrintable(meta.path), ch.channel + 1, m_target.devId);
        return;
    }
    meta.devId = m_target.devId;
    meta.channel = ch.channel;
    meta.recordType = m_settings.recordType;
    meta.address = QByteArray::fromStdString(m_target.address);
    // The key is kept only if Open succeeds; otherwise fileKey stays 0 and frames are dropped.
    const uint32_t key = m_link->NewKey();
    if (m_link->Open(key, meta))
        ch.fileKey = key;
}

void DeviceSession::CloseFile(Channel& ch)
{
    if (ch.fileKey)
        m_link->Close(ch.fileKey);
    ch.fileKey = 0;
}

int DeviceSession::OnData(int stream, int, const unsigned char* data, int length, void* user)
{
    auto* ch = static_cast<Channel*>(user);
    if (!ch || !data || length <= 0)
        return 0;
    const int64_t now = NowMs();
    // Any data, even frames that are dropped below, counts as a sign of life for the stall check.
    ch->lastDataMs.store(now);
    mediaframe::FrameHeader header;
    // The header is parsed before the lock is taken, which keeps the locked part short.
    const bool keyFrame =
        mediaframe::readHeader(data, size_t(length), &header) == mediaframe::HeaderError::None &&
        mediaframe::isVideo(header.codec) && header.keyFrame;
    DeviceSession* self = ch->owner;
    std::lock_guard<std::mutex> lock(ch->mutex);
    // A frame from a stopped or replaced stream, or for a channel without a file, is dropped.
    if (stream != ch->stream || !ch->fileKey)
        return 0;
    // A new file takes nothing until a video key frame arrives, so its first bytes start at a key
    // frame.
    if (ch->waitKey) {
        if (!keyFrame)
            return 0;
        ch->waitKey = false;
    } else if (keyFrame && ch->bytes >= self->m_settings.fileLimitBytes) {
        self->CloseFile(*ch);
        self->OpenFile(*ch);
        if (!ch->fileKey)
            return 0;
        // The new file starts with this key frame, so it needs no further wait.
        ch->waitKey = false;
    }
    // bytes counts only data the link accepted.
    if (self->m_link->Data(ch->fileKey, uint64_t(now), data, size_t(length)))
        ch->bytes += uint64_t(length);
    return 0;
}
