#pragma once
// Reading text keys out of C++ sources, for the build's language-file generator and the test that
// checks it: comments blanked out, and runs of adjacent string literals (which the compiler joins
// into one) read as one text with their escapes resolved. Pure functions; any thread.
#include <QString>

namespace SourceKeys {

inline QString Unescape(const QString& literal)
{
    QString out;
    for (qsizetype i = 0; i < literal.size(); ++i) {
        QChar c = literal.at(i);
        if (c == QLatin1Char('\\') && i + 1 < literal.size()) {
            const QChar n = literal.at(++i);
            c = n == QLatin1Char('n') ? QChar('\n') : n == QLatin1Char('t') ? QChar('\t') : n;
        }
        out += c;
    }
    return out;
}

// Blanks out comments (keeping line breaks) so that keys quoted in comments are not collected;
// string and character literals are left intact.
inline QString StripComments(const QString& text)
{
    QString out = text;
    enum { Code, Line, Block, String, Char } state = Code;
    for (qsizetype i = 0; i < out.size(); ++i) {
        const QChar c = out.at(i);
        const QChar next = i + 1 < out.size() ? out.at(i + 1) : QChar();
        switch (state) {
        case Code:
            if (c == QLatin1Char('/') && next == QLatin1Char('/')) {
                state = Line;
                out[i] = QLatin1Char(' ');
            } else if (c == QLatin1Char('/') && next == QLatin1Char('*')) {
                state = Block;
                out[i] = QLatin1Char(' ');
            } else if (c == QLatin1Char('"')) {
                state = String;
            } else if (c == QLatin1Char('\'')) {
                state = Char;
            }
            break;
        case Line:
            if (c == QLatin1Char('\n'))
                state = Code;
            else
                out[i] = QLatin1Char(' ');
            break;
        case Block:
            if (c == QLatin1Char('*') && next == QLatin1Char('/')) {
                out[i] = out[i + 1] = QLatin1Char(' ');
                ++i;
                state = Code;
            } else if (c != QLatin1Char('\n')) {
                out[i] = QLatin1Char(' ');
            }
            break;
        case String:
        case Char:
            if (c == QLatin1Char('\\'))
                ++i;
            else if (c == (state == String ? QLatin1Char('"') : QLatin1Char('\'')) || c == QLatin1Char('\n'))
                state = Code;
            break;
        }
    }
    return out;
}

// Reads the string literals that follow `pos` in code (blanks and line breaks between them allowed)
// and joins them, escapes resolved. *pos moves past the last one. False when no literal starts there.
inline bool ReadLiteralRun(const QString& code, qsizetype* pos, QString* joined)
{
    joined->clear();
    bool any = false;
    qsizetype i = *pos;
    for (;;) {
        while (i < code.size() && code.at(i).isSpace())
            ++i;
        if (i >= code.size() || code.at(i) != QLatin1Char('"'))
            break;
        const qsizetype begin = ++i;
        while (i < code.size() && code.at(i) != QLatin1Char('"') && code.at(i) != QLatin1Char('\n'))
            i += code.at(i) == QLatin1Char('\\') ? 2 : 1;
        if (i >= code.size() || code.at(i) != QLatin1Char('"'))
            return false; // an unterminated literal
        *joined += Unescape(code.mid(begin, i - begin));
        ++i;
        any = true;
        *pos = i;
    }
    return any;
}

} // namespace SourceKeys
