/*
 * Checks the network dialog's four texts in a fixed order and writes the parsed bytes into the
 * device's network block; Check and Apply share ParseAddress and ParsePort, so a text that passes
 * Check is parsed the same way when it is written.
 */
#include "NetSettingsRules.h"

#include <QStringList>
#include <cstring>

#include "TextKey.h"

namespace NetSettingsRules {

namespace {

// One row per field, with a pointer to the Input member it reads; Check walks kRules in order
// (address, mask, gateway, port) and returns at the first field that fails.
struct FieldRule {
    Field field;
    const QString Input::*text;
    const char* emptyKey;
    const char* invalidKey;
};

const FieldRule kRules[] = {
    {kAddressField, &Input::address, TEXT_KEY("Device.IP name can not be empty!"),
     TEXT_KEY("Device.Please input a valid IP address!")},
    {kMaskField, &Input::mask, TEXT_KEY("Device.SubMask name can not be empty!"),
     TEXT_KEY("Device.Please input a valid subnet mask!")},
    {kGatewayField, &Input::gateway, TEXT_KEY("Device.GateWay name can not be empty!"),
     TEXT_KEY("Device.Please input a valid gateway!")},
    {kPortField, &Input::port, TEXT_KEY("Device.Port can not be empty!"),
     TEXT_KEY("Device.Please input a port from 1 to 65535!")},
};

bool AllDigits(const QString& text)
{
    if (text.isEmpty())
        return false;
    for (QChar c : text)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return true;
}

bool ParsePort(const QString& text, int* port)
{
    // The length limit is checked before toInt: "00080" (5 characters) passes as 80, while
    // "0000080" is refused even though it would read as 80.
    if (!AllDigits(text) || text.size() > kMaxPortChars)
        return false;
    const int value = text.toInt();
    if (value < 1 || value > 65535)
        return false;
    *port = value;
    return true;
}

} // namespace

bool ParseAddress(const QString& text, std::array<uint8_t, 4>* out)
{
    const QStringList parts = text.split(QLatin1Char('.'));
    if (parts.size() != 4)
        return false;
    std::array<uint8_t, 4> bytes{};
    for (int i = 0; i < 4; ++i) {
        // Each part must be 1..3 digits and at most 255; "1.2.3." splits into four parts with an
        // empty last one, which AllDigits refuses, and "010" passes and reads as 10.
        if (!AllDigits(parts[i]) || parts[i].size() > 3 || parts[i].toInt() > 255)
            return false;
        bytes[size_t(i)] = uint8_t(parts[i].toInt());
    }
    *out = bytes;
    return true;
}

QString DottedText(const uint8_t bytes[4])
{
    return QStringLiteral("%1.%2.%3.%4").arg(bytes[0]).arg(bytes[1]).arg(bytes[2]).arg(bytes[3]);
}

Problem Check(const Input& in)
{
    for (const FieldRule& rule : kRules) {
        const QString& text = in.*rule.text;
        if (text.isEmpty())
            return Problem{rule.field, rule.emptyKey};
        std::array<uint8_t, 4> bytes{};
        int port = 0;
        const bool valid = rule.field == kPortField ? ParsePort(text, &port) : ParseAddress(text, &bytes);
        if (!valid)
            return Problem{rule.field, rule.invalidKey};
    }
    return Problem{};
}

bool Apply(const Input& in, VG_CONFIG_NET_COMMON* block)
{
    std::array<uint8_t, 4> address{}, mask{}, gateway{};
    int port = 0;
    // Check runs first so Apply refuses exactly what Ok refuses; nothing is copied into the block
    // unless all four parses succeed.
    if (Check(in).key || !ParseAddress(in.address, &address) || !ParseAddress(in.mask, &mask) ||
        !ParseAddress(in.gateway, &gateway) || !ParsePort(in.port, &port))
        return false;
    std::memcpy(block->byIPv4, address.data(), 4);
    std::memcpy(block->byMask, mask.data(), 4);
    std::memcpy(block->byGateway, gateway.data(), 4);
    block->nPort = port;
    return true;
}

} // namespace NetSettingsRules
