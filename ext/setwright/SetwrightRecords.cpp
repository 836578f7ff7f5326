/*
 * Converts between the device's network record and the text form the operator edits, and maps a
 * device type to its text key. FormOf reads the fixed-size text fields only up to their terminator
 * or their end. TakeForm checks every field before it writes any, so a rejected form leaves the
 * record untouched.
 */
#include "SetwrightRecords.h"

#include <QStringList>
#include <cstring>

namespace setwright {

const char* DeviceTypeKey(int devType)
{
    switch (devType) {
    case 1:
        return "RemoteCfg.DVR";
    case 2:
        return "RemoteCfg.IPC";
    case 3:
        return "RemoteCfg.Merocam";
    case 4:
        return "RemoteCfg.NVR";
    case 5:
        return "RemoteCfg.HVR";
    default:
        return "RemoteCfg.Unknown device";
    }
}

QString FieldText(const char* field, size_t size)
{
    const void* end = std::memchr(field, 0, size);
    // With no zero byte inside the field, the length is the whole size: a full 20-byte szIP yields
    // 20 characters, and the read never runs past the field.
    const size_t length = end ? size_t(static_cast<const char*>(end) - field) : size;
    return QString::fromUtf8(field, int(length));
}

NetForm FormOf(const SETWRIGHT_NET_SETTINGS& net)
{
    NetForm form;
    form.ip = FieldText(net.szIP, sizeof net.szIP);
    form.mask = FieldText(net.szMask, sizeof net.szMask);
    form.gateway = FieldText(net.szGateway, sizeof net.szGateway);
    form.port = QString::number(net.nPort);
    return form;
}

bool IsIPv4(const QString& text)
{
    const QStringList parts = text.split(QLatin1Char('.'));
    if (parts.size() != 4)
        return false;
    for (const QString& part : parts) {
        if (part.isEmpty() || part.size() > 3)
            return false;
        for (const QChar c : part)
            if (c < QLatin1Char('0') || c > QLatin1Char('9'))
                return false;
        // Each part has at most three digits, so toInt is at most 999; "256" is rejected here,
        // while a leading zero such as "010" passes as 10.
        if (part.toInt() > 255)
            return false;
    }
    return true;
}

namespace {
// A checked dotted address (at most 15 characters) into a 20-byte field, zero-padded.
void PutAddress(const QString& text, char (&field)[20])
{
    const QByteArray bytes = text.toLatin1();
    std::memset(field, 0, sizeof field);
    // IsIPv4 limits an address to 15 characters, so at least five zero bytes remain; the cap of 19
    // keeps a terminator in any case.
    std::memcpy(field, bytes.constData(), size_t(qMin<qsizetype>(bytes.size(), sizeof field - 1)));
}
} // namespace

const char* TakeForm(const NetForm& form, SETWRIGHT_NET_SETTINGS* net)
{
    if (!IsIPv4(form.ip))
        return "RemoteCfg.The IP address is not valid.";
    if (!IsIPv4(form.mask))
        return "RemoteCfg.The subnet mask is not valid.";
    if (!IsIPv4(form.gateway))
        return "RemoteCfg.The gateway is not valid.";
    // A non-digit or a part over five characters leaves port at 0, so one message covers both
    // cases; "65536" passes the digit check but fails the range check below.
    bool digits = !form.port.isEmpty() && form.port.size() <= 5;
    for (const QChar c : form.port)
        digits = digits && c >= QLatin1Char('0') && c <= QLatin1Char('9');
    const int port = digits ? form.port.toInt() : 0;
    if (port < 1 || port > 65535)
        return "RemoteCfg.The port must be a number from 1 to 65535.";
    // Nothing in net is written until all four checks have passed.
    PutAddress(form.ip, net->szIP);
    PutAddress(form.mask, net->szMask);
    PutAddress(form.gateway, net->szGateway);
    net->nPort = port;
    return nullptr;
}

} // namespace setwright
