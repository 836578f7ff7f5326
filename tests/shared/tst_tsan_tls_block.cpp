// A thread's first touch of a dlopen'ed module's thread_local data allocates its block with malloc
// (glibc's dynamic TLS). ThreadSanitizer's hook on __tls_get_addr can take the 16 bytes before such a
// block for a glibc header {size, start} and reset the shadow of that range; with a neighbouring heap
// block ending in {-4 GiB, a stack address} it dies with "failed to allocate 0xfffffffbfffff000 ...
// (errno: 12)". The test runs itself again as a child that puts that tail before the block the
// thread's touch gets, under the options every test runs with, and the child must end normally. Only a
// ThreadSanitizer build arranges the heap that way; another build has nothing to check.
#include <QCoreApplication>
#include <QProcess>
#include <QtTest>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>
#include <thread>
#include <vector>

#if defined(__SANITIZE_THREAD__)
constexpr bool kThreadSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
constexpr bool kThreadSanitizer = true;
#else
constexpr bool kThreadSanitizer = false;
#endif
#else
constexpr bool kThreadSanitizer = false;
#endif

namespace {

constexpr size_t kBlock = 80; // the module's thread_local data, one size class of the allocator
constexpr uint64_t kMinusFourGiB = 0xFFFFFFFF00000000ull;

// The child: prints "ARMED" when the block the touch got starts 16 bytes past a page behind the tail
// it prepared, then "ENDED" once the touch is over.
int RunChild(const char* module)
{
    void* handle = dlopen(module, RTLD_NOW);
    if (!handle) {
        std::printf("ERROR %s\n", dlerror());
        return 2;
    }
    auto* touch = reinterpret_cast<char* (*)()>(dlsym(handle, "TouchBlock"));
    if (!touch) {
        std::printf("ERROR no TouchBlock\n");
        return 2;
    }
    std::thread thread([touch] {
        int local = 0;
        // Blocks of the size class, kept: each whose follower would start 16 bytes past a page gets
        // the tail, and the thread's next block of the class (its TLS block) follows the last one.
        std::vector<void*> kept;
        for (int i = 0; i < 100000; ++i) {
            auto* block = static_cast<char*>(std::malloc(kBlock));
            kept.push_back(block);
            if (((reinterpret_cast<uintptr_t>(block) + kBlock) & 0xfff) == 16) {
                auto* tail = reinterpret_cast<uint64_t*>(block + kBlock - 16);
                tail[0] = kMinusFourGiB;
                tail[1] = uint64_t(reinterpret_cast<uintptr_t>(&local));
                break;
            }
        }
        char* tls = touch();
        const auto* before = reinterpret_cast<const uint64_t*>(tls - 16);
        if ((reinterpret_cast<uintptr_t>(tls) & 0xfff) == 16 && before[0] == kMinusFourGiB)
            std::printf("ARMED\n");
        std::fflush(stdout);
        for (void* block : kept)
            std::free(block);
    });
    thread.join();
    std::printf("ENDED\n");
    return 0;
}

} // namespace

class TstTsanTlsBlock : public QObject {
    Q_OBJECT

private slots:
    void firstTouchOfModuleTlsEnds()
    {
        const QString module =
            QCoreApplication::applicationDirPath() + QStringLiteral("/libtls_block_module.so");
        QVERIFY2(QFileInfo::exists(module), qPrintable(module));
        QProcess child;
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--child"), module});
        QVERIFY2(child.waitForFinished(60000), "the child did not end");
        const QByteArray out = child.readAll();
        QVERIFY2(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0, out.constData());
        QVERIFY2(out.contains("ENDED"), out.constData());
        if (!kThreadSanitizer)
            QSKIP("only a ThreadSanitizer build puts the tail before the block");
        QVERIFY2(out.contains("ARMED"), out.constData());
    }
};

int main(int argc, char** argv)
{
    if (argc == 3 && qstrcmp(argv[1], "--child") == 0)
        return RunChild(argv[2]);
    QCoreApplication app(argc, argv);
    TstTsanTlsBlock test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_tsan_tls_block.moc"
