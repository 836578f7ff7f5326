/*
 * Helpers for the PTZ panel's lists and toggles. PtzItemText and PtzItemName pair up: "3 Gate"
 * comes from (3, "Gate") and gives back "Gate", while a plain "3" gives an empty name.
 * PresetNameBytes trims a name to a byte budget on a character boundary.
 */
#include "PtzPanelRules.h"

QString PtzItemName(const QString& text)
{
    const qsizetype blank = text.indexOf(QLatin1Char(' '));
    return blank < 0 ? QString() : text.mid(blank + 1);
}

QString PtzItemText(int number, const QString& name)
{
    return name.isEmpty() ? QString::number(number) : QStringLiteral("%1 %2").arg(number).arg(name);
}

QByteArray PresetNameBytes(const QString& name, int maxBytes)
{
    QByteArray bytes = name.toUtf8();
    // A negative budget acts as 0, so the result is empty.
    if (maxBytes < 0)
        maxBytes = 0;
    if (bytes.size() <= maxBytes)
        return bytes;
    // Step back over continuation bytes (10xxxxxx) to the start of the character that does not fit.
    qsizetype cut = maxBytes;
    // bytes[cut] is in range because cut equals maxBytes, which is below the size. Example: "aé"
    // is 61 C3 A9; with maxBytes 2, byte A9 is a continuation byte, so cut steps back to 1 and the
    // result is "a".
    while (cut > 0 && (static_cast<unsigned char>(bytes[cut]) & 0xC0) == 0x80)
        --cut;
    bytes.truncate(cut);
    return bytes;
}

PtzToggle ToggleOfFunction(int function, bool fromAnswer)
{
    switch (function) {
    case 1:
        return PtzToggle::Scan;
    case 2:
        return PtzToggle::Pattern;
    case 3:
        return PtzToggle::Cruise;
    case 4:
        // Function 4 marks a different toggle depending on whether an answer or a restore reports
        // it.
        return fromAnswer ? PtzToggle::Pan : PtzToggle::PadCentre;
    default:
        return PtzToggle::None;
    }
}

bool ChangesPtzFunction(int command)
{
    switch (command) {
    case 14:
    case 40:
    case 41:
    case 44:
    case 45:
    case 48:
    case 49:
        return true;
    default:
        return false;
    }
}
