#pragma once
// The Config.ini of a scratch tree whose program logs the administrator in by itself: no first-run
// wizard, the remembered password of admin/admin, English, the given skin, and no event dialog. Tests
// that start bin/Zorvik on a tree of their own write it before the start. GUI thread.
#include "TextCipher.h"
#include <QByteArray>
#include <QSettings>
#include <QString>

// Writes the keys into the Config.ini at path; false when the password could not be enciphered.
inline bool WriteAutoLoginConfig(const QString& path, int skin)
{
    QByteArray remembered;
    if (!EncryptToHex("admin", "admin", &remembered))
        return false;
    QSettings config(path, QSettings::IniFormat);
    config.setValue(QStringLiteral("Login/First"), QStringLiteral("false"));
    config.setValue(QStringLiteral("Login/User"), QStringLiteral("admin"));
    config.setValue(QStringLiteral("Login/AutoLogin"), QStringLiteral("true"));
    // Automatic login needs the remembered password of the user.
    config.setValue(QStringLiteral("Login/RemeberPW"), QStringLiteral("true"));
    config.setValue(QStringLiteral("Login/PW"), QString::fromLatin1(remembered));
    config.setValue(QStringLiteral("System/Language"), QStringLiteral("English"));
    config.setValue(QStringLiteral("style/style"), skin);
    config.setValue(QStringLiteral("Basic/Init"), 1);
    config.setValue(QStringLiteral("Alarm/EventDialog"), QStringLiteral("false"));
    config.sync();
    return config.status() == QSettings::NoError;
}
