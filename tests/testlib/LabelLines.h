#pragma once
// The lines a word-wrapped label paints its plain text in, laid out as the painter does (QTextLayout,
// word wrap, the label's font and width), and the check that a file's name in them is broken only
// after its "_", "/", "-" or ".". GUI thread; the label polished (shown) so that its font is the skin's.
#include <QLabel>
#include <QString>
#include <QStringList>
#include <QTextLayout>

struct LaidLine {
    QString text; // as shown, the label's zero-width spaces left out
    bool fits = true;
};

inline QList<LaidLine> LabelLines(const QLabel* label)
{
    const QChar breakHere(0x200B);
    QString shown = label->text();
    shown.replace(QLatin1Char('\n'), QChar::LineSeparator);
    const int width = label->contentsRect().width();
    QTextLayout layout(shown, label->font());
    QTextOption option;
    option.setWrapMode(QTextOption::WordWrap);
    layout.setTextOption(option);
    QList<LaidLine> lines;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        LaidLine laid;
        laid.text = shown.mid(line.textStart(), line.textLength()).remove(breakHere);
        laid.fits = line.naturalTextWidth() <= width;
        lines << laid;
    }
    layout.endLayout();
    return lines;
}

// Empty when every line fits and every name in the lines is broken, if at all, only after its "_",
// "/", "-" or "."; else what is wrong, the break shown as "|" ("alarmlink.xm|l）").
inline QString NameBreakFault(const QList<LaidLine>& lines, const QStringList& names)
{
    QString whole;
    QList<qsizetype> starts;
    for (const LaidLine& line : lines) {
        if (!line.fits)
            return QStringLiteral("the line \"%1\" is wider than the label").arg(line.text);
        starts << whole.size();
        whole += line.text;
    }
    for (const QString& name : names) {
        bool found = false;
        for (qsizetype at = whole.indexOf(name); at >= 0; at = whole.indexOf(name, at + 1)) {
            found = true;
            for (const qsizetype start : starts)
                if (start > at && start < at + name.size() &&
                    !QStringLiteral("_/-.").contains(whole.at(start - 1)))
                    return QStringLiteral("%1 is broken as \"%2|%3\"")
                        .arg(name, whole.mid(at, start - at), whole.mid(start, at + name.size() - start + 1));
        }
        if (!found)
            return QStringLiteral("%1 is not in \"%2\"").arg(name, whole);
    }
    return QString();
}
