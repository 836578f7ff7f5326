// Build-time generator of the alarm sounds of the runnable tree: short mono 16-bit PCM WAV files at
// 8000 Hz, each a distinct pattern of sine tones, under the names the first-run wizard writes into
// Config.ini ([Alarm] Alarm_*): sound/en/ and sound/zh_cn/ hold one file per alarm kind, sound/else/
// the one file every kind of another language uses.
//
// gen_alarm_sounds <runnable tree folder>
#include <QByteArray>
#include <QDir>
#include <QSaveFile>
#include <QtEndian>
#include <cmath>
#include <cstdio>
#include <vector>

namespace {

constexpr int kSampleRate = 8000;
constexpr double kAmplitude = 0.45 * 32767;
constexpr int kFadeSamples = 80; // 10 ms in and out, so no tone starts or ends with a click

struct Tone {
    double hz; // 0: silence
    int ms;
};

struct Sound {
    const char* name;
    std::vector<Tone> tones;
};

// One pattern per alarm kind, told apart by ear: pitch, count and direction of the beeps.
const std::vector<Sound> kSounds = {
    {"motion detect.wav", {{660, 90}, {0, 40}, {880, 90}, {0, 40}, {660, 90}, {0, 40}, {880, 90}}},
    {"video shelter.wav", {{440, 70}, {0, 50}, {440, 70}, {0, 50}, {440, 70}}},
    {"video lost.wav", {{880, 100}, {0, 30}, {660, 100}, {0, 30}, {440, 140}}},
    {"analyze.wav", {{1000, 80}, {0, 40}, {750, 80}, {0, 40}, {1000, 80}, {0, 40}, {750, 80}}},
    {"alarm sensor.wav", {{960, 100}, {770, 100}, {960, 100}, {770, 100}}},
    {"diskfull.wav", {{330, 350}}},
    {"disk error.wav", {{330, 150}, {0, 60}, {250, 200}}},
    {"disconnect.wav", {{600, 150}, {0, 100}, {400, 150}}},
};

void AppendLe16(QByteArray* out, int value)
{
    const qint16 v = qToLittleEndian(static_cast<qint16>(value));
    out->append(reinterpret_cast<const char*>(&v), 2);
}

void AppendLe32(QByteArray* out, quint32 value)
{
    const quint32 v = qToLittleEndian(value);
    out->append(reinterpret_cast<const char*>(&v), 4);
}

QByteArray Samples(const std::vector<Tone>& tones)
{
    QByteArray pcm;
    for (const Tone& tone : tones) {
        const int count = kSampleRate * tone.ms / 1000;
        for (int i = 0; i < count; ++i) {
            double value = 0;
            if (tone.hz > 0) {
                const double fade =
                    std::min({1.0, double(i) / kFadeSamples, double(count - 1 - i) / kFadeSamples});
                value = kAmplitude * fade * std::sin(2 * M_PI * tone.hz * i / kSampleRate);
            }
            AppendLe16(&pcm, static_cast<int>(std::lround(value)));
        }
    }
    return pcm;
}

QByteArray Wav(const QByteArray& pcm)
{
    QByteArray out("RIFF");
    AppendLe32(&out, 36 + quint32(pcm.size()));
    out.append("WAVEfmt ");
    AppendLe32(&out, 16);
    AppendLe16(&out, 1); // PCM
    AppendLe16(&out, 1); // mono
    AppendLe32(&out, kSampleRate);
    AppendLe32(&out, kSampleRate * 2); // bytes per second
    AppendLe16(&out, 2);               // bytes per frame
    AppendLe16(&out, 16);              // bits per sample
    out.append("data");
    AppendLe32(&out, quint32(pcm.size()));
    out.append(pcm);
    return out;
}

bool Write(const QString& folder, const Sound& sound)
{
    if (!QDir().mkpath(folder))
        return false;
    QSaveFile file(QDir(folder).filePath(QString::fromUtf8(sound.name)));
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(Wav(Samples(sound.tones)));
    return file.commit();
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: gen_alarm_sounds <runnable tree folder>\n");
        return 2;
    }
    const QDir tree(QString::fromLocal8Bit(argv[1]));
    bool ok = true;
    for (const char* language : {"sound/en", "sound/zh_cn"})
        for (const Sound& sound : kSounds)
            ok = Write(tree.filePath(QString::fromLatin1(language)), sound) && ok;
    for (const Sound& sound : kSounds)
        if (QByteArray(sound.name) == "alarm sensor.wav")
            ok = Write(tree.filePath(QStringLiteral("sound/else")), sound) && ok;
    if (!ok)
        std::fprintf(stderr, "gen_alarm_sounds: could not write the sounds under %s\n", argv[1]);
    return ok ? 0 : 1;
}
