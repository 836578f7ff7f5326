#pragma once
// The stores of a scratch tree whose program logs the administrator in by itself. Its Config.ini: no
// first-run wizard, the remembered password of admin/admin, English, the given skin, no event dialog,
// and the first run's storage folders (a file without them is completed and told at the start).
// Tests that start bin/Zorvik on a tree of their own write it before the start. GUI thread.
#include "CAppContext.h"
#include "ScratchTree.h"
#include "TextCipher.h"
#include "XMLUserInfo.h"
#include <QByteArray>
#include <QFile>
#include <QFileInfo>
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
    const QString data = QFileInfo(path).absolutePath();
    config.setValue(QStringLiteral("Storage/PicturePath"), data + QStringLiteral("/Picture"));
    config.setValue(QStringLiteral("Storage/HandleRecordPath"), data + QStringLiteral("/HandleRecord"));
    config.setValue(QStringLiteral("Storage/RemoteRecordPath"), data + QStringLiteral("/RemoteRecord"));
    config.setValue(QStringLiteral("Storage/BackupRecordPath"), data + QStringLiteral("/BackupRecordPath"));
    config.sync();
    return config.status() == QSettings::NoError;
}

// The bytes of a userinfo.xml whose one user is admin/admin with every menu right, made by the
// program's own user store in a scratch tree; false when it could not be made.
inline bool AdminUserFile(QByteArray* bytes)
{
    ScratchTree scratch;
    scratch.MakeDir(QStringLiteral("Organization"));
    CAppContext::GetInstance();
    if (XMLUserInfo::EnsureUserFile() != 0)
        return false;
    USER_INFO admin;
    admin.name = QStringLiteral("admin");
    QByteArray cipher;
    if (!EncryptToHex("admin", "admin", &cipher))
        return false;
    admin.pwd = QString::fromLatin1(cipher);
    if (!EncryptToHex("65535", "admin", &cipher)) // every menu
        return false;
    admin.right = QString::fromLatin1(cipher);
    if (XMLUserInfo::AddUser(admin) < 0)
        return false;
    QFile file(CAppContext::GetInstance()->strUserInfoPath);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    *bytes = file.readAll();
    return true;
}
