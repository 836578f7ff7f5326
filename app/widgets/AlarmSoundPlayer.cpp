/*
 * Checks an alarm sound file, logs it, and plays it through one QSoundEffect made on the first
 * call; the effect reports a decoding or output failure later through its status signal.
 */
#include "AlarmSoundPlayer.h"

#include <QFileInfo>
#include <QSoundEffect>
#include <QUrl>

AlarmSoundPlayer::AlarmSoundPlayer(QObject* parent) : QObject(parent) {}

AlarmSoundPlayer::~AlarmSoundPlayer() = default;

bool AlarmSoundPlayer::Play(const QString& path)
{
    const QFileInfo file(path);
    if (path.isEmpty() || !file.isFile() || !file.isReadable()) {
        qWarning("alarm sound: no readable file \"%s\"", qUtf8Printable(path));
        return false;
    }
    qInfo("alarm sound: playing \"%s\"", qUtf8Printable(path));
    // With the audio environment value set to "null" or "wav", the check and the log line are all
    // that happens, and Play still returns true.
    const QByteArray backend = qgetenv("ZORVIK_AUDIO");
    if (backend == "null" || backend == "wav")
        return true;
    if (!m_effect) {
        m_effect = new QSoundEffect(this);
        connect(m_effect, &QSoundEffect::statusChanged, this, &AlarmSoundPlayer::OnStatusChanged);
    }
    const QUrl source = QUrl::fromLocalFile(file.absoluteFilePath());
    // The same source is not loaded again; stopping it first makes play start the sound again from
    // its beginning.
    if (m_effect->source() != source)
        m_effect->setSource(source);
    else
        m_effect->stop();
    m_effect->play();
    return true;
}

void AlarmSoundPlayer::OnStatusChanged()
{
    // Error comes after the background load, when Play has already returned true, so only this log
    // line reports it.
    if (m_effect->status() == QSoundEffect::Error)
        qWarning("alarm sound: \"%s\" cannot be played (damaged file or no sound output)",
                 qUtf8Printable(m_effect->source().toLocalFile()));
}
