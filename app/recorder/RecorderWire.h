#pragma once
// The byte stream from Rivelta.exe to its file writer (RiveltaWriter), on the writer's standard input.
//
// Every message is a 9-byte header (type u8, file key u32 little-endian, payload length u32
// little-endian) followed by its payload:
//   Open  (1)  a new file under the key: its path and the row that indexes it (EncodeOpen)
//   Data  (2)  the time the frame arrived (u64 little-endian, ms since 1970) and one frame of the
//              shared stream frame format; a file's first frame is a video key frame
//   Close (3)  no payload: the file is complete
// The end of the input (Rivelta.exe ended or was killed) closes every open file, so a file is always
// finished, whatever happens to Rivelta.exe.
//
// Back the other way, on the writer's standard output, come notes of one byte each:
//   kNoteNoSpace  a file could not be written for lack of space (the disk is full)
//
// The functions are reentrant; a MessageReader belongs to the thread that reads with it.
#include <QByteArray>
#include <QString>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

namespace recorderwire {

enum class MsgType : uint8_t { Open = 1, Data = 2, Close = 3 };

constexpr char kNoteNoSpace = 'S';

constexpr size_t kHeaderSize = 9;
constexpr size_t kTimeSize = 8;
// Bounds the writer enforces; a bigger payload means a damaged stream.
constexpr uint32_t kMaxOpenPayload = 4096;
constexpr uint32_t kMaxDataPayload = 16u * 1024 * 1024;

// What a file is and how it is indexed once complete.
struct FileMeta {
    QString path; // absolute, UTF-8 on disk
    int devId = 0;
    int channel = 0; // 0-based
    int recordType = 0;
    QByteArray address; // the device's address text
};

void WriteHeader(uint8_t* out, MsgType type, uint32_t key, uint32_t length);
// False for an unknown type or a payload beyond its bound.
bool ReadHeader(const uint8_t* in, MsgType* type, uint32_t* key, uint32_t* length);

QByteArray EncodeOpen(const FileMeta& meta);
// False for a payload that does not hold a whole record with a non-empty path.
bool DecodeOpen(const QByteArray& payload, FileMeta* meta);

void WriteTime(uint8_t* out, uint64_t ms);
uint64_t ReadTime(const uint8_t* in);

// One message as read; its payload lies in the reader's buffer until the next call.
struct Message {
    uint8_t rawType = 0; // the header's type byte, also for a damaged header
    MsgType type = MsgType::Close;
    uint32_t key = 0;
    uint32_t length = 0;
    const uint8_t* payload = nullptr; // null when the length is 0
};

// The writer's input: messages read through a buffer from a source of bytes. One call of the source
// takes whatever it has, and a message that lies whole in the buffer is used where it lies.
class MessageReader {
public:
    // Writes up to room bytes at to and returns their count; 0 at the end of the input.
    using Source = std::function<size_t(uint8_t* to, size_t room)>;
    enum class Result { Message, End, Damaged };

    explicit MessageReader(Source source, size_t bufferBytes = 1 << 20);
    // The next message. End: the input ended (a partial message at its end is dropped). Damaged: a
    // header of an unknown type or a length beyond its type's bound (rawType and length tell which);
    // the input cannot be followed after it.
    Result Next(Message* message);

private:
    // The next n bytes, contiguous; null at the end of the input.
    const uint8_t* Take(size_t n);

    Source m_source;
    std::vector<uint8_t> m_buffer;
    size_t m_begin = 0;
    size_t m_end = 0;
};

} // namespace recorderwire
