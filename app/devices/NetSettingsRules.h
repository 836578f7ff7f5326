#pragma once
// The rules of the network settings dialog (CDeviceModifyDialog), apart from its widgets: the checks
// of its Ok, in their order, and how the checked texts are written into the device's network block.
//
// Ok checks the fields top to bottom and stops at the first problem: each of address, mask, gateway
// must be filled and be four decimal numbers 0..255 joined by dots; the port must be filled and be a
// number 1..65535. A malformed value is refused here rather than sent, because the device would take
// the low byte of an octet above 255 (10.0.0.300 as 10.0.0.44) and move to an address nobody asked for.
//
// Plain values; any thread.
#include <QString>
#include <array>
#include <cstdint>

#include "QuenSDK.h"

namespace NetSettingsRules {

// The request's login record keeps user name and password in 64-byte fields with their zero.
constexpr int kMaxCredentialBytes = 63;
constexpr int kMaxAddressChars = 15; // "255.255.255.255"
constexpr int kMaxPortChars = 5;

enum Field { kNoField = 0, kAddressField, kMaskField, kGatewayField, kPortField };

struct Input {
    QString address;
    QString mask;
    QString gateway;
    QString port;
};

struct Problem {
    Field field = kNoField;
    const char* key = nullptr; // the hint's language key; null when the input passes
};

Problem Check(const Input& in);

// Four decimal numbers 0..255 joined by dots, nothing else (no blanks, signs or empty parts).
bool ParseAddress(const QString& text, std::array<uint8_t, 4>* out);
// "a.b.c.d" of four bytes in decimal.
QString DottedText(const uint8_t bytes[4]);

// Writes a checked input into the block: address, mask and gateway bytes and the port; every other
// byte stays as the device reported it. False, nothing written, when the input does not pass Check.
bool Apply(const Input& in, VG_CONFIG_NET_COMMON* block);

} // namespace NetSettingsRules
