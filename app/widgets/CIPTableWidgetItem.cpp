/*
 * Sorts table items by the numeric value of their dotted address: IPv4AddressValue turns a text
 * into one 32-bit number, and operator< compares two such numbers, falling back to the base text
 * comparison only when neither text is an address.
 */
#include "CIPTableWidgetItem.h"

qint64 IPv4AddressValue(const QString& text)
{
    qint64 groups[4] = {0, 0, 0, 0};
    int current = 0;
    for (const QChar c : text) {
        if (c == QChar(0))
            break;
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) {
            // For "192" the group runs 1, 19, 192; a fourth digit would take it past 255 and end
            // the parse.
            groups[current] = groups[current] * 10 + (c.unicode() - '0');
            if (groups[current] > 255)
                return -1; // also keeps long digit runs from overflowing
        } else if (c == QLatin1Char('.')) {
            if (++current > 3)
                return -1; // more than four groups
        } else {
            return -1;
        }
    }
    return (groups[0] << 24) | (groups[1] << 16) | (groups[2] << 8) | groups[3];
}

CIPTableWidgetItem::CIPTableWidgetItem(const QString& text) : QTableWidgetItem(text, 0) {}

CIPTableWidgetItem::~CIPTableWidgetItem() = default;

bool CIPTableWidgetItem::operator<(const QTableWidgetItem& other) const
{
    const qint64 mine = IPv4AddressValue(text());
    const qint64 theirs = IPv4AddressValue(other.text());
    if (mine == -1 && theirs == -1)
        return QTableWidgetItem::operator<(other);
    // -1 is below every address value, so when only one side is invalid, that side sorts first.
    return mine < theirs;
}
