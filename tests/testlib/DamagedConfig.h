#pragma once
// Config.ini files damaged as a crash, a full disk or a stray writer leaves them, for the start-up
// tests of the login and the main window: binary garbage (a picture's header with zero bytes, control
// bytes, a section name and a key of garbage), alone or after an unknown skin.
#include <QByteArray>

inline QByteArray ConfigGarbage()
{
    static const char bytes[] =
        "\x89PNG\r\n\x1a\n\x00\x00\x00\rIHDR\x00\x01=\x02\x9c\xff\n[\x05\x80]\n\x7f\x01=\x03\n";
    return QByteArray(bytes, int(sizeof bytes) - 1);
}

// An unknown skin, then garbage: the first skin is used.
inline QByteArray ConfigWithUnknownSkin()
{
    return QByteArray("[style]\nstyle=abc\n") + ConfigGarbage();
}
