// The four exports of libMP4. No exception leaves the library: each becomes a failure result.
#include "MP4.h"

#include "CMp4Writer.h"

MP4_API void* StartMP4(const char* fileName)
{
    // Any exception from Start turns into a null handle.
    try {
        return CMp4Writer::Start(fileName);
    } catch (...) {
        return nullptr;
    }
}

MP4_API int WriteMP4(void* handle, const void* data, int length)
{
    // A null handle is refused before the try block, so it never reaches the cast.
    if (!handle)
        return -1;
    try {
        return static_cast<CMp4Writer*>(handle)->WriteStream(data, length);
    } catch (...) {
        return -1;
    }
}

MP4_API int WriteFrame(void* handle, const StreamFrame* frame)
{
    if (!handle || !frame)
        return -1;
    try {
        const int r = static_cast<CMp4Writer*>(handle)->WriteOneFrame(*frame);
        // kNothingWritten (the frame was dropped or its audio is still buffered) is reported to
        // the C caller as 0.
        return r == CMp4Writer::kNothingWritten ? 0 : r;
    } catch (...) {
        return -1;
    }
}

MP4_API int CloseMP4(void* handle)
{
    if (!handle)
        return -1;
    try {
        return static_cast<CMp4Writer*>(handle)->Close();
    } catch (...) {
        return -1;
    }
}

MP4_API int FileIdMP4(void* handle, uint64_t* device, uint64_t* inode, int64_t* born)
{
    if (!handle || !device || !inode || !born)
        return -1;
    const ownfiles::FileId id = static_cast<const CMp4Writer*>(handle)->FileId();
    // On -1 the three outputs keep whatever the caller put in them.
    if (!id.Known())
        return -1;
    *device = id.device;
    *inode = id.inode;
    *born = id.bornNs;
    // Unlike the other exports, this one has no try block around FileId.
    return 0;
}
