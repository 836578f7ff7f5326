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
// Reentrant; no state.
#include <QByteArray>
#include <QString>
#include <cstddef>
#include <cstdint>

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

} // namespace recorderwire
