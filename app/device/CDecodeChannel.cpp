/*
 * Ties one decoder port to the decoder library chosen by a decode type from SdkRegistry, and to
 * the set of panes that show its pictures. Each pane has a shared DecodeWindowEntry, kept in
 * m_windows and registered in the NewPlayer store. A stream or file is opened first, then
 * StartPlay plays every entry. The decoder's picture callbacks enter Display, which passes each
 * picture to every entry whose size check passes and sends size changes to one label. m_mutex
 * guards the window map, the last picture size, the sync clock and the record path. Most other
 * calls go straight to the decoder through DECODER_CALL and return a neutral value when the
 * registry has no decoder for the type.
 */
#include "CDecodeChannel.h"

#include <QFile>
#include <QWidget>
#include <cerrno>
#include <climits>
#include <cstring>

#include "Inner_Msg_t.h"
#include "NewPlayer.h"
#include "OwnFiles.h"
#include "QMyLabel.h"
#include "SdkRegistry.h"
#include "SyncPlayClock.h"

namespace {

// The file must be strictly larger than this many bytes, not equal to it.
constexpr int k264DvMinBytes = 1036;

// A file that exists, is larger than 1036 bytes and starts with "264DV".
bool Is264DvFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() <= k264DvMinBytes)
        return false;
    return file.read(5) == "264DV";
}

} // namespace

CDecodeChannel::CDecodeChannel(int port, SdkRegistry* registry, NewPlayer* store,
                               PlayApi_DecodePasswordCallback passwordCallback, void* passwordUser)
    : m_port(port), m_registry(registry), m_store(store), m_passwordCallback(passwordCallback),
      m_passwordUser(passwordUser)
{
}

CDecodeChannel::~CDecodeChannel() = default;

PlaySdkApi* CDecodeChannel::Decoder() const
{
    return m_registry->GetPlaySdk(m_decodeType);
}

void CDecodeChannel::AddWindow(QWidget* pane, int kind)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // A null pane or one already added is ignored.
    if (!pane || m_windows.count(pane))
        return;
    // The third member is true for ports at or above kLivePorts.
    auto entry = std::make_shared<DecodeWindowEntry>(DecodeWindowEntry{pane, kind, m_port >= kLivePorts});
    m_windows[pane] = entry;
    m_store->AddWindow(entry);
    m_store->PlayWindow(entry);
}

void CDecodeChannel::RouteResizeTo(QWidget* pane)
{
    // Drops every receiver, then connects only this pane if it is a QMyLabel, so a resize emit
    // reaches at most one label.
    disconnect(this, &CDecodeChannel::sig_VideoResize, nullptr, nullptr);
    if (auto* label = qobject_cast<QMyLabel*>(pane))
        connect(this, &CDecodeChannel::sig_VideoResize, label, &QMyLabel::sig_VideoResize,
                Qt::QueuedConnection);
}

void CDecodeChannel::RemoveEntryLocked(const DecodeWindowRef& entry)
{
    // Callers hold m_mutex. The entry is stopped before the store lets go of it.
    m_store->StopWindow(entry.get());
    m_store->RemoveWindow(entry);
    if (entry->kind != WND_KIND_SINGLE) {
        RouteResizeTo(entry->pane);
        emit sig_VideoResize(0, 0);
    }
}

int CDecodeChannel::RemoveWindow(QWidget* pane)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_windows.find(pane);
    if (it != m_windows.end()) {
        const DecodeWindowRef entry = it->second;
        m_windows.erase(it);
        // Once the entry is erased from the map, the pane's resize signal is sent with 0, 0 when
        // it is not a single window.
        RemoveEntryLocked(entry);
    }
    // Returns the count left, whether or not the pane was found.
    return static_cast<int>(m_windows.size());
}

void CDecodeChannel::RemoveAllWindows()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    for (const auto& window : m_windows)
        RemoveEntryLocked(window.second);
    m_windows.clear();
}

bool CDecodeChannel::HasWindow(QWidget* pane) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_windows.count(pane) != 0;
}

int CDecodeChannel::GetWindowCount() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return static_cast<int>(m_windows.size());
}

std::vector<QWidget*> CDecodeChannel::Windows() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    std::vector<QWidget*> panes;
    panes.reserve(m_windows.size());
    for (const auto& [pane, entry] : m_windows)
        panes.push_back(pane);
    return panes;
}

void CDecodeChannel::SetDrawRect(QWidget* pane, const QPoint& p1, const QPoint& p2)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_windows.find(pane);
    if (it != m_windows.end())
        m_store->SetDrawRect(it->second.get(), p1, p2);
}

void CDecodeChannel::SetDrawBack(QWidget* pane, VideoDrawCallback callback, void* user)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_windows.find(pane);
    if (it != m_windows.end())
        m_store->SetDrawBack(it->second, callback, user);
}

void CDecodeChannel::SetZoomRect(QWidget* pane, const QPoint& p1, const QPoint& p2, bool on)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_windows.find(pane);
    if (it != m_windows.end())
        m_store->SetZoomRect(it->second.get(), p1, p2, on);
}

void CDecodeChannel::RegisterPasswordNotice(PlaySdkApi* decoder)
{
    if (m_passwordCallback)
        decoder->SetNeedDecodePasswordCallbackFun(m_port, m_passwordCallback, m_passwordUser);
}

bool CDecodeChannel::OpenStream(int fac, bool live)
{
    const int type = m_registry->GetDecodeType(fac);
    // GetDecodeType returns -1 when there is no mapping; then fac itself is used. Example: fac 7
    // with no mapping gives type 7.
    m_decodeType = type == -1 ? fac : type;
    if (m_open)
        return true;
    PlaySdkApi* decoder = Decoder();
    if (!decoder) {
        qDebug("playsdk NULLL");
        return false;
    }
    // Both decoder settings are made before the open, as they apply to the port.
    UsePlanes(decoder, true);
    UseSyncClock(decoder);
    if (!decoder->OpenStreamEx(m_port, kStreamBufferBytes,
                               live ? PLAYAPI_STREAM_LIVE : PLAYAPI_STREAM_PLAYBACK,
                               &CDecodeChannel::OnDisplay, PLAYAPI_PICTURE_I420, this))
        return false;
    m_open = true;
    RegisterPasswordNotice(decoder);
    return true;
}

bool CDecodeChannel::CloseStream()
{
    if (!m_open)
        return true;
    PlaySdkApi* decoder = Decoder();
    // On failure m_open stays true, so a later CloseStream tries again.
    if (!decoder || !decoder->CloseStream(m_port))
        return false;
    m_open = false;
    return true;
}

int CDecodeChannel::FileDecodeType(const SdkRegistry& registry, const char* path)
{
    const QString file = QString::fromUtf8(path);
    // Traced with "/v/12_cam.h264": the name is "12_cam.h264", the text before '_' is "12", so the
    // type is 12 unless the registry maps it. With no '_' the whole name is parsed, fails, and
    // gives 0. Extensions avi and mp4 always start from 0.
    const QString name = file.mid(file.lastIndexOf(QLatin1Char('/')) + 1);
    const int dot = file.lastIndexOf(QLatin1Char('.'));
    const QString extension = dot > 0 ? file.mid(dot + 1) : QString();
    const bool container = extension == QLatin1String("avi") || extension == QLatin1String("mp4");
    bool ok = false;
    int type = name.left(name.indexOf(QLatin1Char('_'))).toInt(&ok, 10);
    if (!ok || container)
        type = 0;
    const int decode = registry.GetDecodeType(type);
    if (decode != -1)
        type = decode;
    // Even a mapped type drops back to 0 for a 264DV file.
    if (type != 0 && Is264DvFile(file))
        type = 0;
    return type;
}

bool CDecodeChannel::OpenFile(const char* path)
{
    if (!path || std::strlen(path) > kMaxPathBytes)
        return false;
    m_decodeType = FileDecodeType(*m_registry, path);
    PlaySdkApi* decoder = Decoder();
    if (!decoder)
        return false;
    // Decoder types 3 and 11 show their pictures themselves.
    const bool ownDisplay = m_decodeType == 3 || m_decodeType == 11;
    // For decoders that draw their own pictures, neither planes nor display callback is set.
    UsePlanes(decoder, !ownDisplay);
    UseSyncClock(decoder);
    const bool ok = decoder->OpenFileEx(m_port, path, &CDecodeChannel::OnFileRef,
                                        ownDisplay ? nullptr : &CDecodeChannel::OnDisplay, this);
    if (ok) {
        m_open = true;
        RegisterPasswordNotice(decoder);
    }
    return ok;
}

bool CDecodeChannel::CloseFile()
{
    PlaySdkApi* decoder = Decoder();
    const bool ok = decoder && decoder->CloseFile(m_port);
    // Cleared whatever the decoder answers.
    m_open = false;
    return ok;
}

bool CDecodeChannel::StartPlay(void* window)
{
    PlaySdkApi* decoder = Decoder();
    // Decoder types 4 and 9 draw into the window themselves.
    const bool ownWindow = m_decodeType == 4 || m_decodeType == 9;
    if (!decoder || !decoder->StartPlay(m_port, ownWindow ? window : nullptr))
        return false;
    std::lock_guard<std::mutex> lock(m_mutex);
    // The size is reset so the first picture after play emits a resize.
    m_lastWidth = m_lastHeight = 0;
    for (const auto& window : m_windows)
        m_store->PlayWindow(window.second);
    return true;
}

bool CDecodeChannel::StopPlay()
{
    PlaySdkApi* decoder = Decoder();
    const bool ok = decoder && decoder->StopPlay(m_port);
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_lastWidth = m_lastHeight = 0;
    }
    // Playing ends by removing every window from the store. The pause state is cleared even when
    // the decoder failed.
    RemoveAllWindows();
    m_paused = false;
    return ok;
}

bool CDecodeChannel::PlayPause(bool pause)
{
    PlaySdkApi* decoder = Decoder();
    if (!decoder || !decoder->PlayPause(m_port, pause))
        return false;
    // The windows' stores follow the channel: a second pause (or resume) changes nothing there.
    if (m_paused.exchange(pause) == pause || m_decodeType == 4 || m_decodeType == 9)
        return true;
    std::lock_guard<std::mutex> lock(m_mutex);
    for (const auto& window : m_windows)
        m_store->PauseWindow(window.second);
    return true;
}

template <class Feed> void CDecodeChannel::Display(int width, int height, Feed feed)
{
    // Counted outside the lock; the store calls below run with m_mutex held.
    ++m_pictures;
    std::lock_guard<std::mutex> lock(m_mutex);
    for (const auto& window : m_windows) {
        const DecodeWindowRef entry = window.second; // kept while the picture is handed over
        const int fits = m_store->CheckFrameSize(entry.get(), width, height);
        // The last size is shared by the whole channel. The first window in a call to see a new
        // size records it, so each size change gives one resize emit.
        if (width != m_lastWidth || height != m_lastHeight) {
            m_lastWidth = width;
            m_lastHeight = height;
            if (entry->kind != WND_KIND_SINGLE) {
                RouteResizeTo(entry->pane);
                emit sig_VideoResize(width, height);
            }
        }
        // Only a window whose size check returns 0 gets the picture.
        if (fits == 0)
            feed(this, entry.get());
    }
}

void CDecodeChannel::OnDisplay(int, const char* picture, int size, int width, int height, int, int,
                               void* user)
{
    // user is the channel given to the decoder at open.
    if (!user)
        return;
    static_cast<CDecodeChannel*>(user)->Display(
        width, height, [&](CDecodeChannel* self, const DecodeWindowEntry* entry) {
            self->m_store->InputFrame(entry, reinterpret_cast<const unsigned char*>(picture), size);
        });
}

void CDecodeChannel::OnPlanes(int, const PlayApi_Planes* picture, int, void* user)
{
    if (!user || !picture)
        return;
    static_cast<CDecodeChannel*>(user)->Display(picture->width, picture->height,
                                                [&](CDecodeChannel* self, const DecodeWindowEntry* entry) {
                                                    self->m_store->InputPlanes(entry, *picture);
                                                });
}

void CDecodeChannel::OnFileRef(int, void*) {}

void CDecodeChannel::UsePlanes(PlaySdkApi* decoder, bool on)
{
    // The setting outlives the port's opens: set at every open, so a port reopened for a decoder that
    // shows pictures itself gets none.
    if (decoder->SetPlanesCallBack.IsExported())
        decoder->SetPlanesCallBack(m_port, on ? &CDecodeChannel::OnPlanes : nullptr, this);
}

void CDecodeChannel::UseSyncClock(PlaySdkApi* decoder)
{
    // Also kept by the decoder across opens: set at every open, so a port never paces by a clock the
    // channel no longer holds.
    if (!decoder->SetSyncClock.IsExported())
        return;
    std::shared_ptr<SyncPlayClock> clock;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        clock = m_syncClock;
    }
    if (clock) {
        const PlayApi_SyncClock hook = clock->DecoderClock();
        decoder->SetSyncClock(m_port, &hook);
    } else {
        decoder->SetSyncClock(m_port, nullptr);
    }
}

void CDecodeChannel::SetSyncClock(std::shared_ptr<SyncPlayClock> clock)
{
    // The old clock is held here until return, after the decoder has been moved off it.
    std::shared_ptr<SyncPlayClock> old;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        old = std::move(m_syncClock);
        m_syncClock = std::move(clock);
    }
    // The decoder of the last open holds the old clock: it lets go before the old clock may go.
    if (PlaySdkApi* decoder = Decoder())
        UseSyncClock(decoder);
}

// clang-format off
#define DECODER_CALL(neutral, call) \
    PlaySdkApi* decoder = Decoder(); \
    return decoder ? decoder->call : neutral
// clang-format on

bool CDecodeChannel::InputData(const unsigned char* data, int length, int dataType)
{
    // Each method through this macro returns the decoder's answer, or the neutral first argument
    // when there is no decoder.
    DECODER_CALL(false, InputData(m_port, data, length, dataType));
}
bool CDecodeChannel::PlaySound()
{
    DECODER_CALL(false, PlaySound(m_port));
}
bool CDecodeChannel::StopSoundShare()
{
    DECODER_CALL(false, StopSoundShare(m_port));
}
bool CDecodeChannel::CatchPic(const char* path, int type, int* error, QString* written)
{
    PlaySdkApi* decoder = Decoder();
    // Both out-values are reset first. written is set only on success.
    if (written)
        written->clear();
    if (error)
        *error = 0;
    if (!decoder || !path)
        return false;
    // The decoder never writes over a file (EEXIST): a taken name gives the next numbered one.
    int why = 0;
    std::string taken;
    const auto write = [&](const std::string& target) {
        errno = 0;
        const bool ok = decoder->CatchPic(m_port, target.c_str(), type);
        // Read at once: the decoder leaves the reason of a failed write in errno (0 when it gave none,
        // which ends the search as any reason but EEXIST does).
        why = ok ? 0 : errno;
        return ok ? 0 : (why == EEXIST ? EEXIST : -1);
    };
    // TakeFreeName calls write until it returns 0 or something other than EEXIST; the reason from
    // the last call is reported.
    const bool ok = ownfiles::TakeFreeName(path, write, &taken) == 0;
    if (ok && written)
        *written = QString::fromStdString(taken);
    if (error)
        *error = why;
    return ok;
}
bool CDecodeChannel::SetColor(int brightness, int contrast, int saturation, int hue)
{
    DECODER_CALL(false, SetColor(m_port, 0, brightness, contrast, saturation, hue));
}
bool CDecodeChannel::GetColor(int* brightness, int* contrast, int* saturation, int* hue)
{
    DECODER_CALL(false, GetColor(m_port, 0, brightness, contrast, saturation, hue));
}
bool CDecodeChannel::PlayFast()
{
    DECODER_CALL(false, PlayFast(m_port));
}
bool CDecodeChannel::PlaySlow()
{
    DECODER_CALL(false, PlaySlow(m_port));
}
bool CDecodeChannel::SetPlayPos(float position)
{
    DECODER_CALL(false, SetPlayPos(m_port, position));
}
float CDecodeChannel::GetPlayPos()
{
    DECODER_CALL(0.0f, GetPlayPos(m_port));
}
bool CDecodeChannel::OneByOneForward()
{
    DECODER_CALL(false, PlayOneByOneForhead(m_port));
}
bool CDecodeChannel::OneByOneBack()
{
    DECODER_CALL(false, PlayOneByOneBack(m_port));
}
int CDecodeChannel::GetBufferValue(int kind)
{
    DECODER_CALL(0, GetBufferValue(m_port, kind));
}
int CDecodeChannel::GetSourceBufferRemain()
{
    DECODER_CALL(0, GetSourceBufferRemain(m_port));
}
bool CDecodeChannel::ResetSourceBuffer()
{
    DECODER_CALL(false, ResetSourceBuffer(m_port));
}
bool CDecodeChannel::ResetBuffer()
{
    PlaySdkApi* decoder = Decoder();
    if (!decoder)
        return false;
    // Both buffers are always reset, even when the first fails.
    const bool render = decoder->ResetBuffer(m_port, PLAYAPI_BUF_VIDEO_RENDER);
    const bool source = decoder->ResetBuffer(m_port, PLAYAPI_BUF_VIDEO_SOURCE);
    return render && source;
}
bool CDecodeChannel::RefreshPlay()
{
    DECODER_CALL(false, RefreshPlay(m_port));
}
bool CDecodeChannel::QueryInfo(int kind, char* buffer, int size, int* returned)
{
    DECODER_CALL(false, QueryInfo(m_port, kind, buffer, size, returned));
}
int CDecodeChannel::LiveSkips()
{
    if (!m_open)
        return 0;
    char told[sizeof(int32_t)] = {};
    int returned = 0;
    // Only a reply of exactly four bytes counts. The bytes are copied out rather than cast, and a
    // count at or below zero gives 0.
    if (!QueryInfo(PLAYAPI_INFO_LIVE_SKIPS, told, int(sizeof told), &returned) ||
        returned != int(sizeof told))
        return 0;
    int32_t skips = 0;
    std::memcpy(&skips, told, sizeof skips);
    return skips > 0 ? int(skips) : 0;
}
bool CDecodeChannel::GetH265()
{
    DECODER_CALL(false, GetH265(m_port));
}
bool CDecodeChannel::StartDataRecord(const char* path, int type, int* error)
{
    PlaySdkApi* decoder = Decoder();
    if (error)
        *error = 0;
    if (!decoder || !path)
        return false;
    errno = 0;
    const bool ok = decoder->StartDataRecord(m_port, path, type);
    // Read at once: the decoder leaves the reason of a file it could not make in errno.
    const int why = ok ? 0 : errno;
    if (error)
        *error = why;
    std::lock_guard<std::mutex> lock(m_mutex);
    // A failed start clears any earlier path.
    m_recordPath = ok ? std::string(path) : std::string();
    return ok;
}
bool CDecodeChannel::StopDataRecord(QString* kept, int* error)
{
    if (kept)
        kept->clear();
    if (error)
        *error = 0;
    PlaySdkApi* decoder = Decoder();
    std::string asked;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // The stored path is taken out first, so it is cleared even when there is no decoder.
        asked.swap(m_recordPath);
    }
    if (!decoder)
        return false;
    if (!decoder->StopDataRecordEx.IsExported()) {
        // Decoders without the extended call can only report the path that was asked for.
        const bool ok = decoder->StopDataRecord(m_port);
        if (ok && kept)
            *kept = QString::fromStdString(asked);
        return ok;
    }
    // The zero-filled buffer leaves the reported path terminated if the decoder writes fewer
    // bytes.
    std::vector<char> path(size_t(PATH_MAX) + 1, '\0');
    errno = 0;
    const bool ok = decoder->StopDataRecordEx(m_port, path.data(), int(path.size()));
    const int why = ok ? 0 : errno; // read at once: the decoder tells nothing recorded from a failure
    if (ok && kept)
        *kept = QString::fromUtf8(path.data());
    if (error)
        *error = why;
    return ok;
}
bool CDecodeChannel::RecordFileId(uint64_t* device, uint64_t* inode)
{
    PlaySdkApi* decoder = Decoder();
    // False when the decoder does not export the call.
    return decoder && decoder->GetRecordFileId.IsExported() &&
           decoder->GetRecordFileId(m_port, device, inode);
}
int CDecodeChannel::GetRecordState()
{
    DECODER_CALL(PLAYAPI_RECORD_STATE_NONE, GetRecordState(m_port));
}
bool CDecodeChannel::SetVolume(int volume)
{
    DECODER_CALL(false, SetVolume(m_port, volume));
}
int CDecodeChannel::GetVolume()
{
    DECODER_CALL(0, GetVolume(m_port));
}
bool CDecodeChannel::SetParam(int id, int value)
{
    DECODER_CALL(false, SetParam(m_port, id, value));
}
bool CDecodeChannel::SetFileEndCallBack(PlayApi_FileEndCallback callback, void* user)
{
    DECODER_CALL(false, SetFileEndCallBack(m_port, callback, user));
}
bool CDecodeChannel::SetNeedDecodePasswordCallbackFun(PlayApi_DecodePasswordCallback callback, void* user)
{
    DECODER_CALL(false, SetNeedDecodePasswordCallbackFun(m_port, callback, user));
}

#undef DECODER_CALL

bool StopAllSound(const SdkRegistry& registry)
{
    bool any = false;
    // Walks every registered decoder and returns true if there was at least one.
    for (PlaySdkApi* decoder = registry.FirstPlaySdk(); decoder; decoder = registry.NextPlaySdk(decoder)) {
        decoder->StopSound();
        any = true;
    }
    return any;
}
