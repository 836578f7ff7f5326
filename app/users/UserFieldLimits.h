#pragma once
// Maximum lengths of the texts that the users dialogs encipher (user name, password, security
// answer), in bytes of UTF-8. Every stored password is enciphered with its user's name as suffix,
// every rights mask (at most 5 decimal digits) likewise, every answer with the 8-letter answer
// suffix; the limits keep each of these within what the text cipher writes and reads back, so a
// value that was accepted can always be compared again.
//
// The login, the first-run wizard, the password reset and the users page all use these limits:
// each edit gets a CUtf8LengthValidator (or the field is checked with FitsUtf8Bytes before it is
// stored). Header only; stateless; any thread (the validator, like every widget helper, lives on
// the GUI thread).
#include "TextCipher.h"
#include "Utf8LengthValidator.h"

constexpr int kMaxUserNameBytes = 32;
constexpr int kMaxPasswordBytes = 32;
constexpr int kMaxAnswerBytes = 64;
constexpr int kMaxRightsDigits = 5; // a 16-bit menu-rights mask in decimal

static_assert(kMaxUserNameBytes + kMaxPasswordBytes <= int(kMaxPlainBytes),
              "a password enciphered with its user's name must fit the cipher");
static_assert(kMaxUserNameBytes + kMaxRightsDigits <= int(kMaxPlainBytes),
              "a rights mask enciphered with its user's name must fit the cipher");
static_assert(kMaxAnswerBytes + int(sizeof(kAnswerSuffix)) - 1 <= int(kMaxPlainBytes),
              "an answer enciphered with the answer suffix must fit the cipher");
