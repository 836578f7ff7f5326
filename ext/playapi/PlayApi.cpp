// The exported functions: argument checks, then the port table and the port's session.

#include "PlayApi.h"

#include "CallerThreadStream.h"
#include "Log.h"
#include "MicCapture.h"
#include "PortTable.h"
#include "ThreadReaper.h"

#include <cerrno>
#include <cmath>
#include <cstring>
#include <string>

using playapi::ColorSettings;
using playapi::DisplayTarget;
using playapi::FileEndTarget;
using playapi::FileRefTarget;
using playapi::PlanesTarget;
using playapi::PortSession;
using playapi::PortSettings;
using playapi::PortTable;
using playapi::SyncTarget;

namespace {

// Implements the exported functions by checking arguments, resolving the port through the
// PortTable singleton, and forwarding the call to the PortSession installed there. Per-port
// settings (callbacks, stream mode, volume, password) live in the table and outlast sessions.
// Setters write them with table().update, whose optional second lambda also passes the same value
// to the port's session. Opens reap finished threads, refuse a busy port, build a session and only
// then install it. Closes take the session out of the table before shutting it down. stream() and
// file() return null when the port holds the other kind; anySession() accepts either.
constexpr int kMaxDisplayBuffers = 50;
// validPath refuses paths of this many bytes or more, so a 4095-byte path passes and a 4096-byte
// one does not.
constexpr size_t kMaxPathBytes = 4096;

PortTable& table()
{
    return PortTable::instance();
}

std::shared_ptr<PortSession> anySession(int port)
{
    return table().session(port);
}
std::shared_ptr<PortSession> stream(int port)
{
    return table().session(port, PortSession::Kind::Stream);
}
std::shared_ptr<PortSession> file(int port)
{
    return table().session(port, PortSession::Kind::File);
}

// Null and empty paths are refused before strlen runs, so a null pointer is never read.
bool validPath(const char* path)
{
    return path && *path && std::strlen(path) < kMaxPathBytes;
}

// Reaping runs even when the arguments are then refused. A header is required only when headerSize
// is positive. The header is queued before install, so other calls can only reach a session whose
// header is already accepted; a refused header returns false and the session is never installed.
bool openStream(int port, int bufferSize, int mode, const unsigned char* header, int headerSize,
                PortSession::Decoding decoding = PortSession::Decoding::OwnThread)
{
    playapi::ThreadReaper::instance().reapFinished();
    if (!PortTable::validPort(port) || bufferSize < 0 ||
        (mode != PLAYAPI_STREAM_LIVE && mode != PLAYAPI_STREAM_PLAYBACK) || headerSize < 0 ||
        (headerSize > 0 && !header))
        return false;
    // Any session on the port, stream or file, makes the open fail; the caller must close it
    // first.
    if (table().session(port))
        return false;
    // bufferSize 0 passes the check above and reaches createStream as 0.
    auto s = PortSession::createStream(port, static_cast<size_t>(bufferSize), mode, decoding);
    if (headerSize > 0 &&
        s->input(header, static_cast<size_t>(headerSize)) != playapi::InputQueue::Push::Accepted)
        return false;
    return table().install(port, s);
}

bool openStreamEx(int port, int bufferSize, int mode, PlayApi_DisplayCallback display, int pictureFormat,
                  void* user, PortSession::Decoding decoding)
{
    // Only I420 is accepted as the picture format. The early busy-port check keeps the settings
    // below untouched when something is already open.
    if (!PortTable::validPort(port) || pictureFormat != PLAYAPI_PICTURE_I420 || bufferSize < 0 ||
        (mode != PLAYAPI_STREAM_LIVE && mode != PLAYAPI_STREAM_PLAYBACK) || table().session(port))
        return false;
    // The display callback and mode are stored before openStream runs and stay stored even if
    // openStream then returns false.
    table().update(port, [&](PortSettings& st) {
        st.display = {display, user};
        st.mode = mode;
    });
    return openStream(port, bufferSize, mode, nullptr, 0, decoding);
}

// Keeps a callback in the port's settings (for the opens to come) and hands it to the open session.
template <class Target>
bool setCallback(int port, Target PortSettings::*field, Target target, void (PortSession::*apply)(Target))
{
    if (!PortTable::validPort(port))
        return false;
    // The settings field is written first, then the member pointer hands the same target to the
    // port's session. True is returned whether or not anything is open on the port.
    table().update(
        port, [&](PortSettings& st) { st.*field = target; }, [&](PortSession& s) { (s.*apply)(target); });
    return true;
}

bool closeKind(int port, PortSession::Kind kind)
{
    // Only a session of the requested kind is removed, so PlayApi_CloseStream on a port holding a
    // file returns false and leaves the file open.
    auto s = table().remove(port, kind);
    if (!s)
        return false;
    // The session is already out of the table here, so lookups made during its shutdown no longer
    // find it.
    s->shutdown();
    playapi::ThreadReaper::instance().reapFinished();
    return true;
}

} // namespace

bool playapi::openStreamOnCallerThread(int port, int bufferSize, int mode, PlayApi_DisplayCallback display,
                                       void* user)
{
    // Same checks and settings as PlayApi_OpenStreamEx with the format fixed to I420, but with
    // CallerThread decoding in place of OwnThread.
    return openStreamEx(port, bufferSize, mode, display, PLAYAPI_PICTURE_I420, user,
                        PortSession::Decoding::CallerThread);
}

extern "C" {

bool PlayApi_InitDDraw(void*)
{
    return true;
}

bool PlayApi_OpenStream(int port, const unsigned char* header, int headerSize, int bufferSize)
{
    // The mode comes from the port's stored settings, as left by PlayApi_SetStreamOpenMode or an
    // earlier PlayApi_OpenStreamEx.
    return openStream(port, bufferSize, table().settings(port).mode, header, headerSize);
}

bool PlayApi_OpenStreamEx(int port, int bufferSize, int mode, PlayApi_DisplayCallback display,
                          int pictureFormat, void* user)
{
    return openStreamEx(port, bufferSize, mode, display, pictureFormat, user,
                        PortSession::Decoding::OwnThread);
}

bool PlayApi_SetStreamOpenMode(int port, int mode)
{
    if (!PortTable::validPort(port) || (mode != PLAYAPI_STREAM_LIVE && mode != PLAYAPI_STREAM_PLAYBACK))
        return false;
    // The mode is kept for later opens and also passed to an open session through setMode.
    table().update(
        port, [&](PortSettings& st) { st.mode = mode; }, [&](PortSession& s) { s.setMode(mode); });
    return true;
}

bool PlayApi_CloseStream(int port)
{
    return closeKind(port, PortSession::Kind::Stream);
}

bool PlayApi_InputData(int port, const unsigned char* data, int length, int)
{
    // The dataType argument is ignored.
    if (!data || length <= 0)
        return false;
    auto s = stream(port);
    if (!s)
        return false;
    const auto r = s->input(data, static_cast<size_t>(length));
    // Only an oversized block is logged, through the rate-limited log; a refusal because the
    // buffer is full returns false silently.
    if (r == playapi::InputQueue::Push::TooLarge)
        playapi::logLimited(port, playapi::LogKind::Api,
                            "refused a block of %d bytes (larger than the buffer)", length);
    return r == playapi::InputQueue::Push::Accepted;
}

int PlayApi_GetSourceBufferRemain(int port)
{
    auto s = stream(port);
    // A port holding a file answers -1, the same as a closed port.
    return s ? s->sourceBytes() : -1;
}

bool PlayApi_ResetSourceBuffer(int port)
{
    auto s = stream(port);
    if (!s)
        return false;
    s->resetSource();
    return true;
}

bool PlayApi_OpenFile(int port, const char* path)
{
    const PortSettings st = table().settings(port);
    // The stored display user value is passed as the single user of OpenFileEx, which stores it
    // for both callbacks. Example: with fileRef set with user A and display with user B, both hold
    // B after this open.
    return PlayApi_OpenFileEx(port, path, st.fileRef.fn, st.display.fn, st.display.user);
}

bool PlayApi_OpenFileEx(int port, const char* path, PlayApi_FileRefCallback fileRef,
                        PlayApi_DisplayCallback display, void* user)
{
    playapi::ThreadReaper::instance().reapFinished();
    if (!PortTable::validPort(port) || !validPath(path) || table().session(port))
        return false;
    std::string error;
    // The file is created before any setting changes, so a failed open logs the reason from error
    // and leaves the port's callbacks as they were.
    auto s = PortSession::createFile(port, path, &error);
    if (!s) {
        playapi::logLimited(port, playapi::LogKind::File, "cannot play %s: %s", path, error.c_str());
        return false;
    }
    table().update(port, [&](PortSettings& st) {
        st.display = {display, user};
        st.fileRef = {fileRef, user};
    });
    return table().install(port, s);
}

bool PlayApi_CloseFile(int port)
{
    return closeKind(port, PortSession::Kind::File);
}

float PlayApi_GetPlayPos(int port)
{
    auto s = file(port);
    return s ? s->position() : -1.0f;
}

bool PlayApi_SetPlayPos(int port, float position)
{
    auto s = anySession(port);
    // NaN positions are refused for both kinds.
    if (!s || std::isnan(position))
        return false;
    if (s->kind() == PortSession::Kind::Stream)
        return position < 0.0f && s->flush();
    // Any other range check on a file position is left to seek.
    return s->seek(position);
}

bool PlayApi_PlayOneByOneForhead(int port)
{
    auto s = anySession(port);
    return s && s->stepForward();
}

bool PlayApi_PlayOneByOneBack(int port)
{
    // Stepping back is only offered for files; stepping forward goes to either kind.
    auto s = file(port);
    return s && s->stepBack();
}

bool PlayApi_StartPlay(int port, void*)
{
    auto s = anySession(port);
    if (!s)
        return false;
    s->startPlay();
    return true;
}

bool PlayApi_StopPlay(int port)
{
    auto s = anySession(port);
    if (!s)
        return false;
    s->stopPlay();
    return true;
}

bool PlayApi_PlayPause(int port, bool pause)
{
    auto s = anySession(port);
    return s && s->pause(pause);
}

bool PlayApi_PlayFast(int port)
{
    auto s = anySession(port);
    return s && s->changeSpeed(+1);
}

bool PlayApi_PlaySlow(int port)
{
    auto s = anySession(port);
    return s && s->changeSpeed(-1);
}

bool PlayApi_RefreshPlay(int port)
{
    auto s = anySession(port);
    return s && s->refresh();
}

bool PlayApi_SetDisplayBuf(int port, int count)
{
    // Nothing is stored: the count is only range-checked, so 1..50 on a valid port returns true
    // even with nothing open.
    return PortTable::validPort(port) && count >= 1 && count <= kMaxDisplayBuffers;
}

int PlayApi_GetBufferValue(int port, int kind)
{
    auto s = anySession(port);
    return s ? s->bufferValue(kind) : -1;
}

bool PlayApi_ResetBuffer(int port, int kind)
{
    auto s = anySession(port);
    return s && s->resetBuffer(kind);
}

bool PlayApi_QueryInfo(int port, int kind, char* buffer, int size, int* returned)
{
    // Every size check runs before the session lookup. The int32 values are copied with memcpy, so
    // the buffer need not be aligned.
    if (kind == PLAYAPI_INFO_LIVE_SKIPS) {
        if (!buffer || size < static_cast<int>(sizeof(int32_t)))
            return false;
        auto s = anySession(port);
        if (!s)
            return false;
        const int32_t skips = s->lateSkips();
        std::memcpy(buffer, &skips, sizeof skips);
        if (returned)
            *returned = static_cast<int>(sizeof skips);
        return true;
    }
    // The picture time needs at least 24 bytes (six int32); a 20-byte buffer returns false before
    // any lookup.
    if (kind != PLAYAPI_INFO_PICTURE_TIME || !buffer || size < static_cast<int>(6 * sizeof(int32_t)))
        return false;
    auto s = anySession(port);
    int fields[6];
    if (!s || !s->pictureTime(fields))
        return false;
    for (int i = 0; i < 6; ++i) {
        const int32_t v = fields[i];
        // Field i lands at byte offset i * 4; for example, the hour (i = 3) is at bytes 12..15.
        std::memcpy(buffer + i * sizeof v, &v, sizeof v);
    }
    if (returned)
        *returned = static_cast<int>(6 * sizeof(int32_t));
    return true;
}

bool PlayApi_GetH265(int port)
{
    auto s = anySession(port);
    return s && s->isH265();
}

bool PlayApi_SetParam(int, int, int)
{
    return false;
}

bool PlayApi_SetDisplayCallBack(int port, PlayApi_DisplayCallback display, void* user)
{
    return setCallback(port, &PortSettings::display, DisplayTarget{display, user}, &PortSession::setDisplay);
}

bool PlayApi_SetPlanesCallBack(int port, PlayApi_PlanesCallback planes, void* user)
{
    return setCallback(port, &PortSettings::planes, PlanesTarget{planes, user}, &PortSession::setPlanes);
}

bool PlayApi_SetSyncClock(int port, const PlayApi_SyncClock* clock)
{
    // A null clock stores an empty SyncTarget, which is passed to the session as well.
    const SyncTarget target = clock ? SyncTarget{clock->dueInUs, clock->user} : SyncTarget{};
    return setCallback(port, &PortSettings::sync, target, &PortSession::setSync);
}

bool PlayApi_SetFileRefCallBack(int port, PlayApi_FileRefCallback fileRef, void* user)
{
    return setCallback(port, &PortSettings::fileRef, FileRefTarget{fileRef, user}, &PortSession::setFileRef);
}

bool PlayApi_SetFileEndCallBack(int port, PlayApi_FileEndCallback fileEnd, void* user)
{
    return setCallback(port, &PortSettings::fileEnd, FileEndTarget{fileEnd, user}, &PortSession::setFileEnd);
}

bool PlayApi_SetNeedDecodePasswordCallbackFun(int port, PlayApi_DecodePasswordCallback cb, void* user)
{
    if (!PortTable::validPort(port))
        return false;
    // The password callback goes only into the settings; no session is told of it.
    table().update(port, [&](PortSettings& st) {
        st.password = cb;
        st.passwordUser = user;
    });
    return true;
}

bool PlayApi_SetColor(int port, int region, int brightness, int contrast, int saturation, int hue)
{
    // The values are checked before the session lookup, so an out-of-range value fails even when
    // nothing is open on the port.
    if (region != 0 || !ColorSettings::valid(brightness) || !ColorSettings::valid(contrast) ||
        !ColorSettings::valid(saturation) || !ColorSettings::valid(hue))
        return false;
    auto s = anySession(port);
    if (!s)
        return false;
    // Colour goes only to the session, not to the settings, so it does not carry over to the next
    // open.
    s->setColor({brightness, contrast, saturation, hue});
    return true;
}

bool PlayApi_GetColor(int port, int region, int* brightness, int* contrast, int* saturation, int* hue)
{
    if (region != 0 || !brightness || !contrast || !saturation || !hue)
        return false;
    auto s = anySession(port);
    if (!s)
        return false;
    const ColorSettings c = s->color();
    *brightness = c.brightness;
    *contrast = c.contrast;
    *saturation = c.saturation;
    *hue = c.hue;
    return true;
}

bool PlayApi_CatchPic(int port, const char* path, int type)
{
    auto s = anySession(port);
    if (!s || !validPath(path)) {
        // errno is cleared on these refusals, so a caller can tell an argument or closed-port
        // refusal (errno 0) from a failed write.
        errno = 0;
        return false;
    }
    return s->catchPicture(path, type);
}

bool PlayApi_StartDataRecord(int port, const char* path, int type)
{
    auto s = anySession(port);
    if (!s || !validPath(path)) {
        errno = 0;
        return false;
    }
    return s->startRecord(path, type);
}

bool PlayApi_StopDataRecord(int port)
{
    auto s = anySession(port);
    return s && s->stopRecord();
}

bool PlayApi_StopDataRecordEx(int port, char* keptPath, int keptPathSize)
{
    // The output is cleared first, so it reads "" on every false return and whenever the kept path
    // does not fit.
    if (keptPath && keptPathSize > 0)
        keptPath[0] = '\0';
    auto s = anySession(port);
    std::string kept;
    if (!s || !s->stopRecord(&kept))
        return false;
    // The copy includes the terminator, so a 10-byte path needs keptPathSize of at least 11.
    if (keptPath && keptPathSize > 0 && kept.size() < static_cast<size_t>(keptPathSize))
        std::memcpy(keptPath, kept.c_str(), kept.size() + 1);
    return true;
}

bool PlayApi_GetRecordFileId(int port, uint64_t* device, uint64_t* inode)
{
    auto s = anySession(port);
    // dev_t and ino_t are widened to uint64_t for the C interface; the outputs are written only on
    // success.
    dev_t d = 0;
    ino_t i = 0;
    if (!s || !device || !inode || !s->recordFileId(&d, &i))
        return false;
    *device = uint64_t(d);
    *inode = uint64_t(i);
    return true;
}

int PlayApi_GetRecordState(int port)
{
    // An invalid port answers -1, while a valid port with nothing open answers
    // PLAYAPI_RECORD_STATE_NONE.
    if (!PortTable::validPort(port))
        return -1;
    auto s = anySession(port);
    return s ? s->recordState() : PLAYAPI_RECORD_STATE_NONE;
}

bool PlayApi_PlaySound(int port)
{
    auto s = anySession(port);
    if (!s)
        return false;
    s->playSound();
    return true;
}

bool PlayApi_StopSoundShare(int port)
{
    auto s = anySession(port);
    if (!s)
        return false;
    s->stopSound();
    return true;
}

bool PlayApi_StopSound(void)
{
    // Stops the sound of each session in openSessions; no per-port setting changes.
    for (const auto& s : table().openSessions())
        s->stopSound();
    return true;
}

bool PlayApi_SetVolume(int port, int volume)
{
    if (!PortTable::validPort(port) || volume < 0 || volume > PLAYAPI_VOLUME_MAX)
        return false;
    // The volume is stored in the settings and also passed to an open session, so
    // PlayApi_GetVolume answers from the settings even with nothing open.
    table().update(
        port, [&](PortSettings& st) { st.volume = volume; }, [&](PortSession& s) { s.setVolume(volume); });
    return true;
}

int PlayApi_GetVolume(int port)
{
    if (!PortTable::validPort(port))
        return -1;
    return table().settings(port).volume;
}

bool PlayApi_OpenAudioRecord(PlayApi_AudioCaptureCallback cb, int bitsPerSample, int samplesPerSecond,
                             int blockBytes, int, void* user)
{
    table(); // the table closes the capture at unload, so it must exist first
    // The fifth argument is ignored; the format is passed to the capture singleton as given, which
    // accepts or refuses it.
    playapi::MicFormat format;
    format.bitsPerSample = bitsPerSample;
    format.sampleRate = samplesPerSecond;
    format.blockBytes = blockBytes;
    return playapi::MicCapture::instance().open(cb, format, user);
}

bool PlayApi_CloseAudioRecord(void)
{
    return playapi::MicCapture::instance().close();
}

} // extern "C"
