#pragma once
// Limits a text to the byte length of the UTF-8 field it is stored in (device, user and group
// records keep their texts as fixed fields of UTF-8 bytes). Header only; the functions are
// stateless and callable from any thread; the validator lives on the GUI thread like its edit.
#include <QString>
#include <QStringView>
#include <QValidator>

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
