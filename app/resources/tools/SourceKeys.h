#pragma once
// Reading text keys out of C++ sources, for the build's language-file generator and the test that
// checks it: comments blanked out, runs of adjacent string literals (which the compiler joins into
// one) read as one text with their escapes resolved, and the keys a lookup call is given literally in
// each form the code writes it. Pure functions; any thread.
#include <QRegularExpression>
#include <QString>
#include <vector>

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

// A key given literally to a lookup, and where its first literal starts in the code.
struct KeyAt {
    QString key;
    qsizetype pos = 0;
};

// The keys handed to Translate(...), LangText(...) or TEXT_KEY(...) in code (comments stripped): the
// argument itself when it is a literal run, or wrapped in QStringLiteral(...) or QLatin1String(...),
// and each branch of a choice ("c ? \"A\" : \"B\"", also nested). Literals deeper inside the argument
// (an argument of a call made there) are not keys of the lookup.
inline std::vector<KeyAt> LookedUpKeys(const QString& code)
{
    static const QRegularExpression call(QStringLiteral(R"(\b(?:Translate|LangText|TEXT_KEY)\s*\()"));
    const auto isBranchStart = [](QChar c) {
        return c == QLatin1Char('(') || c == QLatin1Char('?') || c == QLatin1Char(':');
    };
    std::vector<KeyAt> keys;
    for (const auto& match : call.globalMatch(code)) {
        qsizetype i = match.capturedEnd();
        int depth = 0;
        QChar prev = QLatin1Char('('); // the last character seen at depth 0 that is no blank
        QChar wrapperPrev;             // the one before an open QStringLiteral( or QLatin1String(
        QString word;                  // the identifier just read at depth 0
        QChar wordPrev;                // the character before that identifier
        while (i < code.size()) {
            const QChar c = code.at(i);
            if (c.isSpace()) {
                ++i;
                continue;
            }
            if (c == QLatin1Char('"')) {
                qsizetype end = i;
                QString literal;
                if (!ReadLiteralRun(code, &end, &literal))
                    break;
                const bool top = depth == 0 && isBranchStart(prev);
                const bool wrapped = depth == 1 && !wrapperPrev.isNull() && isBranchStart(wrapperPrev);
                if ((top || wrapped) && !literal.isEmpty())
                    keys.push_back({literal, i});
                i = end;
                if (depth == 0)
                    prev = QLatin1Char('"');
                continue;
            }
            if (c == QLatin1Char('\'')) { // a character literal: '"' or ')' is no code
                const qsizetype close =
                    code.indexOf(QLatin1Char('\''), i + (code.mid(i + 1, 1) == QLatin1String("\\") ? 3 : 2));
                i = close < 0 ? code.size() : close + 1;
                if (depth == 0)
                    prev = QLatin1Char('\'');
                continue;
            }
            if (c.isLetter() || c == QLatin1Char('_')) {
                const qsizetype begin = i;
                while (i < code.size() && (code.at(i).isLetterOrNumber() || code.at(i) == QLatin1Char('_')))
                    ++i;
                if (depth == 0) {
                    word = code.mid(begin, i - begin);
                    wordPrev = prev;
                    prev = QLatin1Char('a');
                }
                continue;
            }
            if (c == QLatin1Char('(')) {
                if (depth == 0 &&
                    (word == QLatin1String("QStringLiteral") || word == QLatin1String("QLatin1String")))
                    wrapperPrev = wordPrev;
                ++depth;
                ++i;
                continue;
            }
            if (c == QLatin1Char(')')) {
                if (depth == 0)
                    break;
                if (--depth == 0) {
                    wrapperPrev = QChar();
                    prev = QLatin1Char(')');
                }
                ++i;
                continue;
            }
            if (c == QLatin1Char(';') || c == QLatin1Char('{') || c == QLatin1Char('}'))
                break; // not a call after all (a declaration), or unbalanced
            if (depth == 0) {
                prev = c;
                word.clear();
            }
            ++i;
        }
    }
    return keys;
}

} // namespace SourceKeys
