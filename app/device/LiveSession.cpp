#include "LiveSession.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPoint>
#include <algorithm>
#include <cerrno>
#include <ctime>

#include "CAppContext.h"
#include "CDataManager.h"
#include "CDecodeChannel.h"
#include "DecodeChannelPool.h"
#include "OwnFiles.h"
#include "RecordFileName.h"
#include "SdkRegistry.h"

namespace {

constexpr int kVolumeStep = 6553;
constexpr int kMaxVolumeLevel = 10;

int Now()
{
    return static_cast<int>(std::time(nullptr));
}

// The file extension of a recording and the record type handed to the decoder.
void RecordFormat(int family, int type, bool h265, QString* extension, int* decoderType)
{
    *extension = QStringLiteral(".h264");
    *decoderType = type;
    if (family != 4 && family != 9) {
        if (type == 1)
            *extension = QStringLiteral(".avi");
        else if (type == 2)
            *extension = QStringLiteral(".mp4");
    }
    if (h265 && *extension != QLatin1String(".mp4")) {
        *extension = QStringLiteral(".h265");
        *decoderType = 0;
    }
}

} // namespace

LiveSession::LiveSession(int deviceId, int channel, DecodeChannelPool* pool, SdkRegistry* registry)
    : m_pool(pool ? pool : DecodeChannelPool::GetInstance()),
      m_registry(registry ? registry : SdkRegistry::GetInstance()), m_deviceId(deviceId), m_channel(channel)
{
}

LiveSession::~LiveSession()
{
    if (m_streamHandle != 0)
        Stop(nullptr, nullptr);
}

CDecodeChannel* LiveSession::PortChannel() const
{
    return m_pool->GetChannel(m_decodePort.load(std::memory_order_relaxed));
}

CDecodeChannel* LiveSession::OpenChannel() const
{
    CDecodeChannel* channel = PortChannel();
    return channel && channel->IsOpen() ? channel : nullptr;
}

NetSdkApi* LiveSession::Plugin() const
{
    return m_registry->GetNetSdk(m_deviceFamily);
}

void LiveSession::Reset()
{
    m_streamHandle = 0;
    m_streamType = 0;
    m_recording = false;
    m_decodePort.store(-1, std::memory_order_relaxed);
    m_loginHandle = 0;
    m_deviceFamily = 0;
    m_stalled = false;
    m_packetCounter.store(0, std::memory_order_relaxed);
    m_lastCounter = 0;
}

int LiveSession::Start(QWidget* window, void* nativeWindow, int /*windowCode*/, int windowKind)
{
    if (m_streamHandle != 0) {
        AddWindow(window, nativeWindow, windowKind);
        return 0;
    }
    int port = -1;
    if (m_pool->FindFreePort(&port) != 0)
        return kErrorNoResource;
    // The port is the session's only once the device streams: a failed start gives it back, so that a
    // later stop of this idle session cannot close the decoder of another stream that took the port.
    m_decodePort.store(port, std::memory_order_relaxed);
    const DeviceRef device(CDataManager::GetInstance()->GetDevice(m_deviceId));
    if (!device) {
        Reset();
        return kErrorNoResource;
    }
    m_deviceFamily = device->devcFac;
    m_loginHandle = device->lLoginHandle;
    NetSdkApi* api = Plugin();
    CDecodeChannel* channel = PortChannel();
    if (!api || !channel) {
        Reset();
        return kErrorNoResource;
    }

    channel->AddWindow(window, windowKind);
    int error = kErrorNoResource;
    if (channel->OpenStream(m_deviceFamily, true) && channel->StartPlay(nativeWindow)) {
        int pluginError = -1;
        const int handle = api->StartRealPlay(m_loginHandle, m_channel, m_streamType, 0,
                                              &LiveSession::StreamDataCallback, this, &pluginError);
        if (handle != 0) {
            m_grace = true;
            m_streamHandle = handle;
            m_pool->SetPortFree(port, 0);
            return 0;
        }
        error = pluginError;
    }
    channel->CloseStream();
    channel->StopPlay();
    channel->RemoveWindow(window);
    Reset();
    return error;
}

void LiveSession::StopDevice(NetSdkApi* api)
{
    if (api && m_streamHandle != 0)
        api->StopRealPlay(m_streamHandle, m_loginHandle, m_channel);
}

int LiveSession::Stop(QWidget* window, void* /*nativeWindow*/)
{
    NetSdkApi* api = Plugin();
    CDecodeChannel* channel = PortChannel();
    if (window) {
        if (!channel)
            return 0;
        const int left = channel->RemoveWindow(window);
        if (left != 0)
            return left;
        if (m_recording)
            StopRecord();
        StopDevice(api);
        channel->StopPlay();
        channel->CloseStream();
    } else {
        if (channel && m_recording)
            StopRecord();
        StopDevice(api);
        if (channel) {
            channel->StopPlay();
            channel->CloseStream();
            channel->RemoveAllWindows();
        }
    }
    m_pool->SetPortFree(m_decodePort.load(std::memory_order_relaxed), 1);
    Reset();
    return 0;
}

int LiveSession::SwitchStream()
{
    NetSdkApi* api = Plugin();
    if (!api)
        return 0;
    StopDevice(api);
    // The other stream has its own parameter sets and picture size: the decoder drops what it holds of
    // the old one and starts again at the new stream's first key frame.
    if (CDecodeChannel* channel = PortChannel())
        channel->ResetBuffer();
    m_streamType = m_streamType == 1 ? 2 : 1;
    int error = 0;
    const int handle = api->StartRealPlay(m_loginHandle, m_channel, m_streamType, 0,
                                          &LiveSession::StreamDataCallback, this, &error);
    if (handle != 0) {
        m_streamHandle = handle;
        return 0;
    }
    m_streamHandle = 0;
    if (CDecodeChannel* channel = PortChannel()) {
        if (m_recording)
            StopRecord();
        channel->CloseStream();
        channel->StopPlay();
        channel->RemoveAllWindows();
        m_pool->SetPortFree(m_decodePort.load(std::memory_order_relaxed), 1);
    }
    Reset();
    return error;
}

void LiveSession::AddWindow(QWidget* window, void* /*nativeWindow*/, int windowKind)
{
    if (CDecodeChannel* channel = OpenChannel())
        channel->AddWindow(window, windowKind);
}

void LiveSession::MoveWindow(QWidget* from, QWidget* to)
{
    CDecodeChannel* channel = PortChannel();
    if (!channel)
        return;
    if (from)
        channel->RemoveWindow(from);
    if (to)
        channel->AddWindow(to, 0);
}

bool LiveSession::HasWindow(QWidget* window) const
{
    const CDecodeChannel* channel = PortChannel();
    return channel && channel->HasWindow(window);
}

int LiveSession::GetWindowCount() const
{
    const CDecodeChannel* channel = PortChannel();
    return channel ? channel->GetWindowCount() : 0;
}

void LiveSession::SetDrawBack(QWidget* window, VideoDrawCallback callback, void* user)
{
    if (CDecodeChannel* channel = OpenChannel())
        channel->SetDrawBack(window, callback, user);
}

void LiveSession::SetDrawRect(QWidget* window, int x1, int y1, int x2, int y2)
{
    if (CDecodeChannel* channel = OpenChannel())
        channel->SetDrawRect(window, QPoint(x1, y1), QPoint(x2, y2));
}

void LiveSession::SetZoomRect(QWidget* window, int x1, int y1, int x2, int y2, bool on)
{
    if (CDecodeChannel* channel = OpenChannel())
        channel->SetZoomRect(window, QPoint(x1, y1), QPoint(x2, y2), on);
}

bool LiveSession::SetColor(int brightness, int contrast, int saturation, int hue)
{
    CDecodeChannel* channel = OpenChannel();
    return channel && channel->SetColor(brightness, contrast, saturation, hue);
}

bool LiveSession::GetColor(int* brightness, int* contrast, int* saturation, int* hue)
{
    CDecodeChannel* channel = OpenChannel();
    return channel && channel->GetColor(brightness, contrast, saturation, hue);
}

bool LiveSession::CatchPic(const char* utf8Path, int pictureFormat, int* error, QString* written)
{
    if (error)
        *error = 0;
    CDecodeChannel* channel = PortChannel();
    return channel && utf8Path && channel->CatchPic(utf8Path, pictureFormat, error, written);
}

bool LiveSession::OpenSound(bool keepDeviceAudio)
{
    CDecodeChannel* channel = PortChannel();
    if (!channel || !channel->PlaySound())
        return false;
    if (keepDeviceAudio || m_deviceFamily != 0)
        return true;
    NetSdkApi* api = Plugin();
    return api && api->AudioEnableSend(m_streamHandle, 1) != 0;
}

bool LiveSession::CloseSound()
{
    if (m_deviceFamily != 0)
        return false;
    NetSdkApi* api = Plugin();
    return api && api->AudioEnableSend(m_streamHandle, 0) != 0;
}

bool LiveSession::SetVolume(int level)
{
    CDecodeChannel* channel = PortChannel();
    return channel && channel->SetVolume(std::clamp(level, 0, kMaxVolumeLevel) * kVolumeStep);
}

bool LiveSession::GetVolume(int* level)
{
    CDecodeChannel* channel = PortChannel();
    if (!channel || !level)
        return false;
    const int volume = channel->GetVolume() & 0xFFFF;
    // Rounded up, so every level SetVolume gives reads back as itself (level x 6553 lies just below
    // level / 10 of 65535).
    *level = std::min(kMaxVolumeLevel, (volume * kMaxVolumeLevel + 65534) / 65535);
    return true;
}

bool LiveSession::StartRecord(int recordType, int* error)
{
    if (error)
        *error = 0;
    if (recordType != -1)
        m_recordType = recordType;
    const QDateTime now = QDateTime::currentDateTime();
    m_recordFolder = CAppContext::GetInstance()->GetStorageFolders().handleRecord;
    // Without a configured folder the path would start at the file-system root.
    if (m_recordFolder.isEmpty() || !QDir().mkpath(m_recordFolder))
        return false;
    CDecodeChannel* channel = PortChannel();
    if (!channel)
        return false;
    const DeviceRef device(CDataManager::GetInstance()->GetDevice(m_deviceId));
    if (!device)
        return false;
    QString extension;
    int decoderType = 0;
    RecordFormat(m_deviceFamily, m_recordType, channel->GetH265(), &extension, &decoderType);
    // A file named in the same second exists when a recording goes on into a new file right after it
    // began (a stream switch): the new one takes the first free numbered name beside it, as every writer
    // does (a link at a name takes it too). Only a plan: the decoder never keeps its file over one that
    // appears there meanwhile, and StopRecord learns the name it kept.
    const QString planned = m_recordFolder + QLatin1Char('/') +
                            ::RecordFileName(m_deviceFamily, device->szDevName, sizeof device->szDevName,
                                             m_channel, now, extension);
    errno = 0;
    const std::string free = ownfiles::FirstFreeName(QFile::encodeName(planned).toStdString());
    if (free.empty()) {
        if (error) // the folder cannot be searched, or every name is taken
            *error = errno != 0 ? errno : EEXIST;
        return false;
    }
    const QString name = QFileInfo(QFile::decodeName(QByteArray::fromStdString(free))).fileName();
    const QByteArray path = (m_recordFolder + QLatin1Char('/') + name).toUtf8();
    m_recording = channel->StartDataRecord(path.constData(), decoderType, error);
    if (m_recording) {
        m_recordFileName = name;
        m_recordPlannedPath = m_recordFolder + QLatin1Char('/') + name;
        m_recordStartTime = static_cast<int>(now.toSecsSinceEpoch());
        if (!channel->RecordFileId(&m_recordFileDevice, &m_recordFileInode))
            m_recordFileDevice = m_recordFileInode = 0;
    }
    return m_recording;
}

void LiveSession::StopRecord()
{
    CDecodeChannel* channel = PortChannel();
    if (!channel)
        return;
    m_recording = false;
    m_recordStopTime = Now();
    // From here on the recording's file is the one the decoder kept (a numbered name beside the planned
    // one when a file took that meanwhile), or none.
    QString kept;
    channel->StopDataRecord(&kept);
    // The kept file lies in the planned one's folder.
    m_recordFileName = kept.isEmpty() ? QString() : QFileInfo(kept).fileName();
}

int LiveSession::RecordState() const
{
    CDecodeChannel* channel = PortChannel();
    return channel ? channel->GetRecordState() : PLAYAPI_RECORD_STATE_NONE;
}

int LiveSession::CheckDataStall()
{
    // An idle session (never started, refused, or stopped) has no data to miss.
    if (m_streamHandle == 0)
        return kStallNone;
    const int counter = m_packetCounter.load(std::memory_order_relaxed);
    if (m_stalled) {
        if (counter == m_lastCounter)
            return kStallNone;
        m_stalled = false;
        m_lastCounter = counter;
        return kStallResumed;
    }
    if (counter != m_lastCounter) {
        m_lastCounter = counter;
        return kStallNone;
    }
    if (m_grace) {
        m_grace = false;
        return kStallNone;
    }
    m_stalled = true;
    m_lastCounter = counter;
    return kStallStopped;
}

int LiveSession::StreamDataCallback(int /*streamHandle*/, int dataType, const unsigned char* data, int length,
                                    void* user)
{
    auto* session = static_cast<LiveSession*>(user);
    return session ? session->OnStreamData(dataType, data, length) : 0;
}

int LiveSession::OnStreamData(int dataType, const unsigned char* data, int length)
{
    CDecodeChannel* channel = PortChannel();
    if (!channel)
        return 1;
    m_packetCounter.fetch_add(1, std::memory_order_relaxed);
    return channel->InputData(data, length, dataType) ? 1 : 0;
}
