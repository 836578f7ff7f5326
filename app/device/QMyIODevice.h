#pragma once
// The sink an audio input writes its PCM into (push mode). It cuts what arrives into blocks of exactly
// the size asked at SetCallback and hands each block to the callback; what is left over waits for the
// next write. Nothing can be read from it.
//
// Threads: used only on the thread that owns the capture object (CAudioCollection), where the audio
// input delivers; the callback runs there, inside writeData.
#include <QIODevice>
#include <vector>

#include "PlayApi.h"

class QMyIODevice : public QIODevice {
    Q_OBJECT
public:
    using QIODevice::QIODevice;

    // callback null: writes are swallowed. blockBytes > 0. Drops any partial block.
    void SetCallback(PlayApi_AudioCaptureCallback callback, void* user, int blockBytes = 0);

protected:
    qint64 readData(char* data, qint64 maxSize) override; // 0: nothing to read
    // Always takes the whole length, so the audio input never waits on the sink.
    qint64 writeData(const char* data, qint64 length) override;

private:
    PlayApi_AudioCaptureCallback m_callback = nullptr;
    void* m_user = nullptr;
    std::vector<char> m_block; // the block being filled, its size the block size
    size_t m_filled = 0;
};
