#pragma once
// Plays an alarm sound file (WAV) through Qt Multimedia. Where the file is missing, unreadable or
// damaged, or the machine has no sound output, nothing is heard and a log line says why; no message
// box, no error to the caller beyond Play's result. Every sound started is logged ("alarm sound:
// playing <path>"). With the environment value ZORVIK_AUDIO set to "null" or "wav" (machines and CI
// runs without a sound device, as for the decoder library's output) the sound output is not opened:
// the file is checked and logged only.
//
// GUI thread only (the sound effect lives there). Owns one QSoundEffect, made on the first Play: a
// new alarm's sound replaces the one still playing.
#include <QObject>
#include <QString>

class QSoundEffect;

class AlarmSoundPlayer : public QObject {
    Q_OBJECT
public:
    explicit AlarmSoundPlayer(QObject* parent = nullptr);
    ~AlarmSoundPlayer() override;

    // Starts the file: false (with a log line) for an empty path or a file that cannot be read. A file
    // that turns out not to decode is reported by a log line when the effect finds out (loading runs
    // in the background).
    bool Play(const QString& path);

private:
    void OnStatusChanged();

    QSoundEffect* m_effect = nullptr;
};
