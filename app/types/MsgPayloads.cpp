/*
 * Turns the typed notices, requests and answers of the page-logic messages into Inner_Msg_t
 * records and back. Each id has its own fixed mapping of fields to param slots, the result field,
 * the context key and the two text fields. Every Pack starts from a zeroed record, so the slots it
 * does not set read as 0. Answers are rebuilt from a request and its response together: what the
 * asker sent comes from the request, and the outcome comes from the answer. Whole records such as
 * network settings travel as raw bytes in the text fields.
 */
#include "MsgPayloads.h"

#include <cstring>

#include "FieldText.h"

namespace {
Inner_Msg_t Record(int id, int kind)
{
    Inner_Msg_t msg;
    // The whole record is zeroed, padding included, so unset params, texts and the context arrive
    // as 0 and no leftover bytes travel.
    std::memset(&msg, 0, sizeof msg);
    msg.id = id;
    msg.kind = kind;
    return msg;
}

int Int(intptr_t value)
{
    return static_cast<int>(value);
}

// Copies a record into a text field (the fields are larger than the records).
template <typename T, size_t N> void PutRecord(char (&field)[N], const T& record)
{
    static_assert(sizeof(T) <= N, "the record fits in a text field");
    // Only sizeof(T) bytes are written and the rest of the field keeps its zeros; GetRecord on the
    // receiving side rebuilds the record from those same bytes.
    std::memcpy(field, &record, sizeof(T));
}
template <typename T, size_t N> T GetRecord(const char (&field)[N])
{
    static_assert(sizeof(T) <= N, "the record fits in a text field");
    T record;
    std::memcpy(&record, field, sizeof(T));
    return record;
}

} // namespace

QString MsgFieldText(const char* field, size_t size)
{
    // qstrnlen stops at the first zero or at size, so a field filled to its end without a
    // terminator still converts, as exactly size bytes.
    return QString::fromUtf8(field, static_cast<qsizetype>(qstrnlen(field, size)));
}

// ---- 1 ------------------------------------------------------------------------------------------

Inner_Msg_t LoginStateNotice::Pack() const
{
    Inner_Msg_t msg = Record(kId, MSG_KIND_NOTIFY);
    msg.param[6] = devId;
    // The login handle keeps its full pointer width instead of being narrowed through Int.
    msg.param[7] = loginHandle;
    return msg;
}

LoginStateNotice LoginStateNotice::Unpack(const Inner_Msg_t& msg)
{
    LoginStateNotice n;
    n.devId = Int(msg.param[6]);
    n.loginHandle = msg.param[7];
    return n;
}

// ---- 2 ------------------------------------------------------------------------------------------

Inner_Msg_t DeviceAlarmNotice::Pack() const
{
    Inner_Msg_t msg = Record(kId, MSG_KIND_NOTIFY);
    msg.param[0] = channel;
    msg.param[1] = kind;
    msg.param[2] = state;
    msg.param[6] = devId;
    msg.param[7] = static_cast<intptr_t>(time);
    return msg;
}

DeviceAlarmNotice DeviceAlarmNotice::Unpack(const Inner_Msg_t& msg)
{
    DeviceAlarmNotice n;
    n.channel = Int(msg.param[0]);
    n.kind = Int(msg.param[1]);
    n.state = Int(msg.param[2]);
    n.devId = Int(msg.param[6]);
    n.time = static_cast<int64_t>(msg.param[7]);
    return n;
}

// ---- 5 ------------------------------------------------------------------------------------------

Inner_Msg_t LogRecordNotice::Pack() const
{
    Inner_Msg_t msg = Record(kId, MSG_KIND_NOTIFY);
    msg.param[0] = channel;
    msg.param[1] = type;
    msg.param[6] = devId;
    msg.param[7] = static_cast<intptr_t>(time);
    msg.param[8] = filtered ? 1 : 0;
    const QByteArray utf8 = text.toUtf8();
    // Cut at a UTF-8 character boundary to at most 255 bytes, so text1 always ends in a zero and
    // longer log text is shortened without splitting a character.
    CopyUtf8Field(msg.text1, sizeof msg.text1, utf8.constData(), size_t(utf8.size()));
    return msg;
}

LogRecordNotice LogRecordNotice::Unpack(const Inner_Msg_t& msg)
{
    LogRecordNotice n;
    n.channel = Int(msg.param[0]);
    n.type = Int(msg.param[1]);
    n.devId = Int(msg.param[6]);
    n.time = static_cast<int64_t>(msg.param[7]);
    n.filtered = msg.param[8] != 0;
    n.text = MsgFieldText(msg.text1);
    return n;
}

// ---- 9 ------------------------------------------------------------------------------------------

Inner_Msg_t PlaybackEventNotice::Pack() const
{
    Inner_Msg_t msg = Record(kId, MSG_KIND_NOTIFY);
    msg.param[0] = event;
    msg.param[1] = mode;
    msg.param[6] = playNo;
    msg.param[7] = value;
    return msg;
}

PlaybackEventNotice PlaybackEventNotice::Unpack(const Inner_Msg_t& msg)
{
    PlaybackEventNotice n;
    n.event = Int(msg.param[0]);
    n.mode = Int(msg.param[1]);
    n.playNo = Int(msg.param[6]);
    n.value = Int(msg.param[7]);
    return n;
}

// ---- 11 -----------------------------------------------------------------------------------------

Inner_Msg_t SearchResultNotice::Pack() const
{
    Inner_Msg_t msg = Record(kId, MSG_KIND_NOTIFY);
    // The search outcome rides in the record's result field, not in a param slot.
    msg.result = result;
    msg.param[0] = count;
    msg.param[1] = family;
    return msg;
}

SearchResultNotice SearchResultNotice::Unpack(const Inner_Msg_t& msg)
{
    SearchResultNotice n;
    n.result = msg.result;
    n.count = Int(msg.param[0]);
    n.family = Int(msg.param[1]);
    return n;
}

// ---- 252-261 ------------------------------------------------------------------------------------

PtzChannelRequest PtzChannelRequest::Unpack(const Inner_Msg_t& msg)
{
    PtzChannelRequest r;
    // Reads the layout PresetCallRequest::Pack writes: channel in param[0], command code in
    // param[1] and device in param[6]. The preset in param[2] is not read here.
    r.channel = Int(msg.param[0]);
    r.code = Int(msg.param[1]);
    r.devId = Int(msg.param[6]);
    return r;
}

// ---- 262, 263 -----------------------------------------------------------------------------------

Inner_Msg_t DeviceConfigRequest::Pack(int id) const
{
    Inner_Msg_t msg = Record(id, MSG_KIND_REQUEST);
    msg.param[0] = selector;
    msg.param[1] = channel;
    // Only the buffer's address travels, so the buffer must stay valid until the answer arrives;
    // DeviceConfigAnswer takes the address back out of the answer's param[4].
    msg.param[4] = reinterpret_cast<intptr_t>(buffer);
    // A set request leaves param[5] at the zero from Record, and Unpack reads that slot either
    // way.
    if (id == MSG_CFG_GET)
        msg.param[5] = value;
    msg.param[6] = devId;
    msg.param[7] = command;
    return msg;
}

DeviceConfigRequest DeviceConfigRequest::Unpack(const Inner_Msg_t& msg)
{
    DeviceConfigRequest r;
    r.selector = Int(msg.param[0]);
    r.channel = Int(msg.param[1]);
    r.buffer = reinterpret_cast<void*>(msg.param[4]);
    r.value = Int(msg.param[5]);
    r.devId = Int(msg.param[6]);
    r.command = Int(msg.param[7]);
    return r;
}

DeviceConfigAnswer DeviceConfigAnswer::Unpack(const Inner_Msg_t& request, const Inner_Msg_t& answer)
{
    DeviceConfigAnswer a;
    a.id = answer.id;
    // The request number comes from the request the answer is matched to; command, buffer and
    // result come from the answer.
    a.seq = request.seq;
    a.command = Int(answer.param[7]);
    a.buffer = reinterpret_cast<void*>(answer.param[4]);
    a.result = answer.result;
    return a;
}

// ---- 274, 275 -----------------------------------------------------------------------------------

Inner_Msg_t NetSettingsRequest::Pack() const
{
    Inner_Msg_t msg = Record(MSG_CFG_SET_NET, MSG_KIND_REQUEST);
    PutRecord(msg.text1, net);
    PutRecord(msg.text2, login);
    return msg;
}

NetSettingsAnswer NetSettingsAnswer::Unpack(const Inner_Msg_t& request, const Inner_Msg_t& answer)
{
    NetSettingsAnswer a;
    a.result = answer.result;
    // The settings are read back from the request's text fields, which NetSettingsRequest::Pack
    // filled; only the result comes from the answer.
    a.net = GetRecord<VG_NET_CONFIGURE>(request.text1);
    a.login = GetRecord<LOGININFO>(request.text2);
    return a;
}

Inner_Msg_t LanNetSettingsRequest::Pack() const
{
    Inner_Msg_t msg = Record(MSG_CFG_SET_NET_OVER_LAN, MSG_KIND_REQUEST);
    PutRecord(msg.text1, net);
    PutRecord(msg.text2, login);
    return msg;
}

LanNetSettingsAnswer LanNetSettingsAnswer::Unpack(const Inner_Msg_t& request, const Inner_Msg_t& answer)
{
    LanNetSettingsAnswer a;
    a.result = answer.result;
    // The same scheme as for 274, with the LAN record type in text1.
    a.net = GetRecord<VG_CONFIG_NET_COMMON>(request.text1);
    a.login = GetRecord<LOGININFO>(request.text2);
    return a;
}

// ---- 402-406 ------------------------------------------------------------------------------------

Inner_Msg_t RecordQueryRequest::Pack() const
{
    Inner_Msg_t msg = Record(MSG_PB_QUERY_RECORD, MSG_KIND_REQUEST);
    msg.param[0] = queryNo;
    msg.param[6] = flag ? 1 : 0;
    return msg;
}

RecordQueryAnswer RecordQueryAnswer::Unpack(const Inner_Msg_t& request, const Inner_Msg_t& answer)
{
    RecordQueryAnswer a;
    // The query number and flag are the ones the request carried.
    a.queryNo = Int(request.param[0]);
    a.flag = request.param[6] != 0;
    a.result = answer.result;
    return a;
}

PlayControlAnswer PlayControlAnswer::Unpack(const Inner_Msg_t& request, const Inner_Msg_t& answer)
{
    PlayControlAnswer a;
    a.id = answer.id;
    a.playNo = Int(request.param[0]);
    a.mode = Int(request.param[1]);
    // Close, pause and seek name the window in param[8]; an open does not.
    if (request.id >= MSG_PB_CLOSE && request.id <= MSG_PB_SEEK) {
        // Only ids 404 to 406 reach here, so a speed request (407) keeps the default window and
        // linked value, just as an open does.
        a.window = Int(request.param[8]);
        a.linked = Int(request.param[3]);
    }
    a.result = answer.result;
    return a;
}

// ---- 152, 160, 162, 202, 261 ------------------------------------------------------------------

Inner_Msg_t OpenViewNotice::Pack() const
{
    Inner_Msg_t msg = Record(kId, MSG_KIND_NOTIFY);
    msg.param[0] = channel;
    msg.param[1] = streamType;
    msg.param[2] = wndKind;
    msg.param[3] = pictureType;
    // The pane's address and the native window id travel as integers and mean something only
    // inside this process.
    msg.param[4] = reinterpret_cast<intptr_t>(pane);
    msg.param[5] = static_cast<intptr_t>(nativeWindow);
    msg.param[6] = devId;
    msg.param[7] = capture ? 1 : 0;
    msg.param[8] = wndCode;
    msg.param[9] = stayTime;
    return msg;
}

Inner_Msg_t CaptureNotice::Pack() const
{
    Inner_Msg_t msg = Record(kId, MSG_KIND_NOTIFY);
    msg.param[0] = channel;
    msg.param[1] = captureKind;
    msg.param[2] = wndKind;
    msg.param[6] = devId;
    msg.param[7] = pictureFormat;
    return msg;
}

Inner_Msg_t CloseViewRequest::Pack() const
{
    Inner_Msg_t msg = Record(kId, MSG_KIND_REQUEST);
    msg.param[0] = channel;
    msg.param[1] = wndCode;
    msg.param[2] = stopRecording ? 1 : 0;
    msg.param[3] = wndKind;
    msg.param[4] = reinterpret_cast<intptr_t>(pane);
    msg.param[6] = devId;
    msg.param[kNoticeParam] = notice;
    return msg;
}

Inner_Msg_t LoginRequest::Pack() const
{
    Inner_Msg_t msg = Record(kId, MSG_KIND_REQUEST);
    msg.param[0] = forTour ? 1 : 0;
    msg.param[6] = devId;
    // The deferred key goes in context, which is copied into the response, so the answer can be
    // matched to the deferred message.
    msg.context = deferredKey;
    return msg;
}

Inner_Msg_t PresetCallRequest::Pack() const
{
    Inner_Msg_t msg = Record(kId, MSG_KIND_REQUEST);
    msg.param[0] = channel;
    // The command code is always the go-to-preset code, and the preset number goes in param[2].
    msg.param[1] = kGoToPreset;
    msg.param[2] = preset;
    msg.param[6] = devId;
    return msg;
}
