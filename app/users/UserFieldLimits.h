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
#include <QString>
#include <QValidator>

#include "TextCipher.h"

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

// True when the text's UTF-8 form has at most maxBytes bytes.
inline bool FitsUtf8Bytes(const QString& text, int maxBytes)
{
    return text.toUtf8().size() <= maxBytes;
}

// The longest head of the text whose UTF-8 form has at most maxBytes bytes, cut between characters
// (a surrogate pair stays whole).
inline QString CutToUtf8Bytes(const QString& text, int maxBytes)
{
    int bytes = 0;
    int i = 0;
    while (i < text.size()) {
        const int units = (text.at(i).isHighSurrogate() && i + 1 < text.size()) ? 2 : 1;
        const int charBytes = QStringView(text).mid(i, units).toUtf8().size();
        if (bytes + charBytes > maxBytes)
            break;
        bytes += charBytes;
        i += units;
    }
    return text.left(i);
}

// Refuses a keystroke or paste that would make an edit's UTF-8 form longer than the limit.
// Owned by the edit it is set on (pass the edit as parent).
class CUtf8LengthValidator : public QValidator {
public:
    CUtf8LengthValidator(int maxBytes, QObject* parent) : QValidator(parent), m_maxBytes(maxBytes) {}
    State validate(QString& input, int& /*pos*/) const override
    {
        return FitsUtf8Bytes(input, m_maxBytes) ? Acceptable : Invalid;
    }
    int maxBytes() const { return m_maxBytes; }

private:
    int m_maxBytes;
};
