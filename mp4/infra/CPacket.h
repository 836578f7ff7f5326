#pragma once
// A reference-counted packet: a descriptor that owns a block of memory from the packet pool
// (CPacketManager.h). A packet comes with one reference; the last Release() gives the block and the
// descriptor back to the pool, after which the pointer must not be used.
//
// The count, PutBuffer(), GetFreeSize() and the length are guarded by the packet's own lock; the
// buffer's bytes are the holder's to synchronise.

namespace infra {

class CPacket {
public:
    virtual ~CPacket() = default;
    // Appends up to the free space; returns the number of bytes appended.
    virtual unsigned PutBuffer(const void* data, unsigned length) = 0;
    virtual unsigned char* GetBuffer() = 0; // null for a packet of size 0
    virtual void SetLength(int length) = 0;
    virtual int GetLength() = 0;
    virtual int GetSize() = 0; // the block size in bytes
    virtual int GetFreeSize() = 0;
    virtual unsigned char* GetHeader() = 0; // kHeaderBytes of caller data
    virtual void ClearHeader() = 0;
    virtual int Release() = 0; // the new count; -1 for a packet whose count was already 0
    virtual int AddRef() = 0;
    virtual int GetRefCount() = 0;

    static constexpr int kHeaderBytes = 104;
    static constexpr int kInfoBytes = 32;
};

} // namespace infra
