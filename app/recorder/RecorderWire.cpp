#include "RecorderWire.h"

#include <QDataStream>
#include <QIODevice>
#include <QtEndian>
#include <algorithm>
#include <cstring>

namespace recorderwire {

void WriteHeader(uint8_t* out, MsgType type, uint32_t key, uint32_t length)
{
    out[0] = static_cast<uint8_t>(type);
    qToLittleEndian(key, out + 1);
    qToLittleEndian(length, out + 5);
}

bool ReadHeader(const uint8_t* in, MsgType* type, uint32_t* key, uint32_t* length)
{
    *key = qFromLittleEndian<uint32_t>(in + 1);
    *length = qFromLittleEndian<uint32_t>(in + 5);
    switch (in[0]) {
    case uint8_t(MsgType::Open):
        *type = MsgType::Open;
        return *length <= kMaxOpenPayload;
    case uint8_t(MsgType::Data):
        *type = MsgType::Data;
        return *length >= kTimeSize && *length <= kMaxDataPayload;
    case uint8_t(MsgType::Close):
        *type = MsgType::Close;
        return *length == 0;
    default:
        return false;
    }
}

QByteArray EncodeOpen(const FileMeta& meta)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setVersion(QDataStream::Qt_6_4);
    out << meta.path << qint32(meta.devId) << qint32(meta.channel) << qint32(meta.recordType) << meta.address;
    return bytes;
}

namespace {

// Whether the string or byte array the stream reads next states a length that the bytes left can
// hold (or is null). QDataStream takes a stated length on trust and allocates room for it in steps of
// 1 MB before it finds the bytes missing; a damaged record is refused here before that.
bool NextLengthFits(QDataStream& in)
{
    QIODevice* device = in.device();
    const QByteArray prefix = device->peek(sizeof(quint32));
    if (prefix.size() != int(sizeof(quint32)))
        return false;
    const quint32 length = qFromBigEndian<quint32>(prefix.constData()); // the stream's default order
    return length == 0xffffffffu || length <= quint64(device->bytesAvailable()) - sizeof(quint32);
}

} // namespace

bool DecodeOpen(const QByteArray& payload, FileMeta* meta)
{
    QDataStream in(payload);
    in.setVersion(QDataStream::Qt_6_4);
    qint32 devId = 0, channel = 0, recordType = 0;
    FileMeta m;
    if (!NextLengthFits(in))
        return false;
    in >> m.path >> devId >> channel >> recordType;
    if (in.status() != QDataStream::Ok || !NextLengthFits(in))
        return false;
    in >> m.address;
    if (in.status() != QDataStream::Ok || m.path.isEmpty())
        return false;
    m.devId = devId;
    m.channel = channel;
    m.recordType = recordType;
    *meta = m;
    return true;
}

void WriteTime(uint8_t* out, uint64_t ms)
{
    qToLittleEndian(ms, out);
}

uint64_t ReadTime(const uint8_t* in)
{
    return qFromLittleEndian<uint64_t>(in);
}

MessageReader::MessageReader(Source source, size_t bufferBytes)
    : m_source(std::move(source)), m_buffer(std::max<size_t>(bufferBytes, kHeaderSize))
{
}

const uint8_t* MessageReader::Take(size_t n)
{
    if (m_end - m_begin < n) {
        // Keep what is left at the front. A message longer than the buffer grows it as its bytes
        // arrive (doubling, up to the message's length), so a header that announces a large payload
        // costs memory for the bytes actually sent, not for the length it claims.
        std::memmove(m_buffer.data(), m_buffer.data() + m_begin, m_end - m_begin);
        m_end -= m_begin;
        m_begin = 0;
        while (m_end < n) {
            if (m_end == m_buffer.size())
                m_buffer.resize(std::min(n, 2 * m_buffer.size()));
            const size_t got = m_source(m_buffer.data() + m_end, m_buffer.size() - m_end);
            if (got == 0)
                return nullptr;
            m_end += std::min(got, m_buffer.size() - m_end);
        }
    }
    const uint8_t* at = m_buffer.data() + m_begin;
    m_begin += n;
    return at;
}

MessageReader::Result MessageReader::Next(Message* message)
{
    const uint8_t* header = Take(kHeaderSize);
    if (!header)
        return Result::End;
    *message = Message();
    message->rawType = header[0];
    if (!ReadHeader(header, &message->type, &message->key, &message->length))
        return Result::Damaged;
    if (message->length > 0) {
        message->payload = Take(message->length);
        if (!message->payload)
            return Result::End;
    }
    return Result::Message;
}

} // namespace recorderwire
