// RiveltaWriter: the file writer of the backup helper. Rivelta.exe starts it with its standard input on
// a pipe and sends it the files to write (RecorderWire.h); the writer muxes them through the MP4
// library's four functions and, when a file is complete, indexes it in the TimeRecord table of
// StoryageInfo.db. When its input ends, because Rivelta.exe quit or was killed, it finishes every
// open file and exits: a recording is never left without its trailer by the end of Rivelta.exe.
//
// Arguments: the data folder, the MP4 library's path, the log file (may be empty).
// Exit codes: 0 input ended, 2 bad arguments, 3 the MP4 library cannot be loaded, 4 damaged input.
//
// Interrupts and hang-ups of the terminal are ignored: the end of the input is the one way to stop it
// politely, so a Ctrl-C that reaches the whole process group still finishes the files.
#include <QCoreApplication>
#include <QFileInfo>
#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <dlfcn.h>
#include <map>
#include <unistd.h>
#include <vector>

#include "CRecordIndexDb.h"
#include "LiveRules.h"
#include "MP4.h"
#include "RecorderLog.h"
#include "RecorderWire.h"

namespace {

using namespace recorderwire;

struct Mp4Functions {
    StartMP4Fn start = nullptr;
    WriteMP4Fn write = nullptr;
    CloseMP4Fn close = nullptr;

    bool Load(const QString& path)
    {
        void* module = dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_LOCAL);
        if (!module) {
            qWarning("writer: the MP4 library %s cannot be loaded: %s", qPrintable(path), dlerror());
            return false;
        }
        start = reinterpret_cast<StartMP4Fn>(dlsym(module, "StartMP4"));
        write = reinterpret_cast<WriteMP4Fn>(dlsym(module, "WriteMP4"));
        close = reinterpret_cast<CloseMP4Fn>(dlsym(module, "CloseMP4"));
        if (!start || !write || !close) {
            qWarning("writer: %s lacks one of StartMP4, WriteMP4, CloseMP4", qPrintable(path));
            return false;
        }
        return true;
    }
};

struct OpenFile {
    void* handle = nullptr;
    FileMeta meta;
    uint64_t firstMs = 0; // arrival of the first frame written, 0 before it
    uint64_t lastMs = 0;
    bool refused = false; // the library refused a frame: the rest of the file is dropped
};

// The standard input through a buffer: one read() takes whatever the pipe holds, so a busy stream of
// small frames costs few system calls.
class Input {
public:
    // Reads exactly n bytes; false at the end of the input (a partial message counts as the end).
    bool ReadAll(uint8_t* out, size_t n)
    {
        while (n > 0) {
            if (m_begin == m_end && !Fill())
                return false;
            const size_t take = std::min(n, m_end - m_begin);
            std::memcpy(out, m_buffer.data() + m_begin, take);
            m_begin += take;
            out += take;
            n -= take;
        }
        return true;
    }

private:
    bool Fill()
    {
        for (;;) {
            const ssize_t r = ::read(STDIN_FILENO, m_buffer.data(), m_buffer.size());
            if (r < 0 && errno == EINTR)
                continue;
            if (r <= 0)
                return false;
            m_begin = 0;
            m_end = size_t(r);
            return true;
        }
    }

    std::vector<uint8_t> m_buffer = std::vector<uint8_t>(1 << 20);
    size_t m_begin = 0;
    size_t m_end = 0;
};

class Writer {
public:
    Writer(const Mp4Functions& mp4, const QString& dataFolder) : m_mp4(mp4)
    {
        if (!m_index.Open(dataFolder))
            qWarning("writer: StoryageInfo.db in %s cannot be opened; files are written but not indexed",
                     qPrintable(dataFolder));
    }

    void Open(uint32_t key, const QByteArray& payload)
    {
        FileMeta meta;
        if (!DecodeOpen(payload, &meta)) {
            qWarning("writer: a damaged open message for file %u is ignored", key);
            return;
        }
        Finish(key); // a key used twice: the older file is complete
        OpenFile file;
        file.meta = meta;
        file.handle = m_mp4.start(meta.path.toUtf8().constData());
        if (!file.handle)
            qWarning("writer: the MP4 library refuses the file %s", qPrintable(meta.path));
        m_files[key] = file;
    }

    void Data(uint32_t key, const uint8_t* payload, uint32_t length)
    {
        auto it = m_files.find(key);
        if (it == m_files.end() || !it->second.handle || it->second.refused)
            return;
        OpenFile& file = it->second;
        const uint64_t ms = ReadTime(payload);
        const int result = m_mp4.write(file.handle, payload + kTimeSize, int(length - kTimeSize));
        if (result < 0) {
            qWarning("writer: writing %s failed (%d); the file ends here", qPrintable(file.meta.path),
                     result);
            file.refused = true;
            return;
        }
        if (file.firstMs == 0)
            file.firstMs = ms;
        file.lastMs = ms;
    }

    void Finish(uint32_t key)
    {
        auto it = m_files.find(key);
        if (it == m_files.end())
            return;
        OpenFile file = it->second;
        m_files.erase(it);
        if (!file.handle)
            return;
        if (m_mp4.close(file.handle) != 0)
            qWarning("writer: finishing %s failed", qPrintable(file.meta.path));
        const QFileInfo info(file.meta.path);
        if (!info.exists() || file.firstMs == 0) {
            qInfo("writer: %s got no picture and was not written", qPrintable(file.meta.path));
            return;
        }
        VG_Record_File_Info entry;
        const uint32_t start = uint32_t((file.firstMs + 500) / 1000);
        const uint32_t end = uint32_t((file.lastMs + 500) / 1000);
        if (!MakeIndexEntry(file.meta.devId, file.meta.channel, false, file.meta.recordType, start, end,
                            file.meta.path, info.size(), file.meta.address.toStdString(), &entry) ||
            !m_index.Insert(entry)) {
            qWarning("writer: %s is complete but could not be indexed", qPrintable(file.meta.path));
            return;
        }
        qInfo("writer: %s complete, %u to %u, %lld bytes", qPrintable(file.meta.path), start, end,
              static_cast<long long>(info.size()));
    }

    void FinishAll()
    {
        while (!m_files.empty())
            Finish(m_files.begin()->first);
    }

private:
    const Mp4Functions& m_mp4;
    CRecordIndexDb m_index;
    std::map<uint32_t, OpenFile> m_files;
};

} // namespace

int main(int argc, char** argv)
{
    std::signal(SIGINT, SIG_IGN);
    std::signal(SIGHUP, SIG_IGN);
    std::signal(SIGPIPE, SIG_IGN);
    QCoreApplication app(argc, argv); // the SQL driver is a plug-in found through the application
    const QStringList args = app.arguments();
    if (args.size() != 4)
        return 2;
    InstallRecorderLog(args.at(3), "writer");
    Mp4Functions mp4;
    if (!mp4.Load(args.at(2)))
        return 3;
    Writer writer(mp4, args.at(1));

    std::vector<uint8_t> payload;
    uint8_t header[kHeaderSize];
    int code = 0;
    Input input;
    for (;;) {
        MsgType type;
        uint32_t key = 0, length = 0;
        if (!input.ReadAll(header, sizeof header))
            break;
        if (!ReadHeader(header, &type, &key, &length)) {
            qWarning("writer: damaged input (type %u, length %u); finishing the files", header[0], length);
            code = 4;
            break;
        }
        payload.resize(length);
        if (length > 0 && !input.ReadAll(payload.data(), length))
            break; // the sender died within a message: that message is dropped
        switch (type) {
        case MsgType::Open:
            writer.Open(key, QByteArray(reinterpret_cast<const char*>(payload.data()), qsizetype(length)));
            break;
        case MsgType::Data:
            writer.Data(key, payload.data(), length);
            break;
        case MsgType::Close:
            writer.Finish(key);
            break;
        }
    }
    writer.FinishAll();
    return code;
}
