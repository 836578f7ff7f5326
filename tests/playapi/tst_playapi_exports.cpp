// The shared library as the program loads it: from bin/SDK by file name, each function by name.

#include "DisplayProbe.h"
#include "PlayApi.h"
#include "TestMedia.h"
#include "TestPaths.h"

#include <QtTest>

#include <dlfcn.h>

using namespace testmedia;

// Checks the shared library the way the program loads it: opened at run time from the SDK
// directory, with every function looked up by name. initTestCase opens it once and keeps the
// handle in m_lib. The name check and the decode test then look symbols up through that handle
// until cleanupTestCase closes it. One test resolves a fixed list of names, one uses nm to confirm
// that only PlayApi_ names are defined, and one decodes a short H.265 stream through resolved
// pointers.
class TestPlayApiExports : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void everyFunctionResolvesByName();
    void nothingElseIsExported();
    void decodesThroughTheLoadedLibrary();

private:
    // Casts what dlsym finds in the handle to F. Callers pass decltype of the header's
    // declaration, so each call is made with the header's signature.
    template <typename F> F fn(const char* name) { return reinterpret_cast<F>(dlsym(m_lib, name)); }
    void* m_lib = nullptr;
};

void TestPlayApiExports::initTestCase()
{
    // RTLD_NOW binds all of the library's undefined symbols at open, so a missing dependency fails
    // here with dlerror's text. RTLD_LOCAL keeps its symbols out of the global scope.
    m_lib = dlopen(qPrintable(TestPaths::SdkDir() + QStringLiteral("/libPlayApi.so")), RTLD_NOW | RTLD_LOCAL);
    QVERIFY2(m_lib, dlerror());
}

void TestPlayApiExports::cleanupTestCase()
{
    if (m_lib)
        dlclose(m_lib);
}

void TestPlayApiExports::everyFunctionResolvesByName()
{
    const char* names[] = {
        "PlayApi_InitDDraw", "PlayApi_SetStreamOpenMode", "PlayApi_OpenStream", "PlayApi_CloseStream",
        "PlayApi_StartPlay", "PlayApi_StopPlay", "PlayApi_PlayFast", "PlayApi_PlaySlow", "PlayApi_PlayPause",
        "PlayApi_PlayOneByOneForhead", "PlayApi_PlayOneByOneBack", "PlayApi_GetPlayPos", "PlayApi_SetPlayPos",
        "PlayApi_PlaySound", "PlayApi_StopSoundShare", "PlayApi_StopSound", "PlayApi_InputData",
        "PlayApi_OpenAudioRecord", "PlayApi_CloseAudioRecord", "PlayApi_SetDisplayCallBack",
        "PlayApi_CatchPic", "PlayApi_SetColor", "PlayApi_GetColor", "PlayApi_GetBufferValue",
        "PlayApi_GetSourceBufferRemain", "PlayApi_ResetBuffer", "PlayApi_ResetSourceBuffer",
        "PlayApi_RefreshPlay", "PlayApi_QueryInfo", "PlayApi_GetH265", "PlayApi_StartDataRecord",
        "PlayApi_StopDataRecord", "PlayApi_GetRecordState", "PlayApi_OpenFile", "PlayApi_CloseFile",
        "PlayApi_SetFileRefCallBack", "PlayApi_SetFileEndCallBack", "PlayApi_SetVolume", "PlayApi_GetVolume",
        "PlayApi_SetDisplayBuf", "PlayApi_SetParam", "PlayApi_SetNeedDecodePasswordCallbackFun",
        "PlayApi_OpenFileEx", "PlayApi_OpenStreamEx",
        // the program's own picture path with the decoder's planes
        "PlayApi_SetPlanesCallBack",
        // several playback ports paced by one clock
        "PlayApi_SetSyncClock"};
    // Ties the list to its expected size: adding a name without raising 46 fails here.
    QCOMPARE(int(sizeof names / sizeof names[0]), 46);
    for (const char* n : names)
        QVERIFY2(dlsym(m_lib, n), n);
}

void TestPlayApiExports::nothingElseIsExported()
{
    // nm lists the dynamic symbols the library defines, awk keeps the name column, and grep drops
    // PlayApi_ names. Any output left is an extra export, which is shown as the failure message.
    const QString out =
        QString::fromStdString(runCommand(("nm -D --defined-only '" + TestPaths::SdkDir() +
                                           "/libPlayApi.so' | awk '{print $3}' | grep -v '^PlayApi_'")
                                              .toStdString()));
    QVERIFY2(out.isEmpty(), qPrintable(out));
}

void TestPlayApiExports::decodesThroughTheLoadedLibrary()
{
    EncodedVideo video;
    std::string error;
    QVERIFY2(encodePattern(AV_CODEC_ID_HEVC, 320, 180, 5, 5, video, &error), error.c_str());
    const auto bytes = frameStream(video, 0, 40);
    auto open = fn<decltype(&PlayApi_OpenStreamEx)>("PlayApi_OpenStreamEx");
    auto start = fn<decltype(&PlayApi_StartPlay)>("PlayApi_StartPlay");
    auto input = fn<decltype(&PlayApi_InputData)>("PlayApi_InputData");
    auto stop = fn<decltype(&PlayApi_StopPlay)>("PlayApi_StopPlay");
    auto close = fn<decltype(&PlayApi_CloseStream)>("PlayApi_CloseStream");
    DisplayProbe probe;
    QVERIFY(open(0, 7680000, PLAYAPI_STREAM_LIVE, &DisplayProbe::callback, PLAYAPI_PICTURE_I420, &probe));
    QVERIFY(start(0, nullptr));
    QVERIFY(input(0, bytes.data(), int(bytes.size()), 0));
    // Five pictures were encoded: 320 x 180, one key frame every five, stamped from 0 at 40 ms.
    QVERIFY(probe.waitForCount(5));
    QVERIFY(stop(0));
    QVERIFY(close(0));
    QCOMPARE(probe.last().width, 320);
    // Index 4 is the fifth pattern picture, numbered 0..4, so the last frame came through.
    QCOMPARE(probe.last().reading.index, 4);
}

QTEST_GUILESS_MAIN(TestPlayApiExports)
#include "tst_playapi_exports.moc"
