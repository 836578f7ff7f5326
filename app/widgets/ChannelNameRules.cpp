/*
 * Maps the two pages of 16 places onto a device's 32 name entries. It converts names between fixed
 * char fields and edit text, cutting them to the character and UTF-8 byte limits.
 */
#include "ChannelNameRules.h"

#include <cstring>

#include "Utf8LengthValidator.h"

namespace ChannelNameRules {

int EntryOf(int page, int place)
{
    // Any non-zero page counts as page 1: page 1, place 3 gives entry 19, which is channel 20.
    return (page == 0 ? 0 : kPlaces) + place;
}

QString FitName(const QString& text)
{
    int units = 0;
    // Counts characters, not UTF-16 units: a surrogate pair advances two units as one character,
    // while a lone high surrogate at the very end counts as one.
    for (int chars = 0; chars < kNameChars && units < text.size(); ++chars)
        units += (text.at(units).isHighSurrogate() && units + 1 < text.size()) ? 2 : 1;
    return CutToUtf8Bytes(text.left(units), kNameBytes);
}

QString ShownName(const VG_CHANNELNAME_ENTRY& entry)
{
    // strnlen stops at the first zero or at the field's end, so a field without a terminator is
    // still read within its bounds.
    return FitName(QString::fromUtf8(entry.szName, qsizetype(strnlen(entry.szName, sizeof entry.szName))));
}

Place PlaceOf(const VG_CHANNELNAME_CFG& block, int channelCount, int page, int place)
{
    Place out;
    const int entry = EntryOf(page, place);
    out.channel = entry + 1;
    out.enabled = entry < channelCount && entry < kPlaces * kPages;
    if (out.enabled)
        out.text = ShownName(block.entries[entry]);
    return out;
}

PageButtons ButtonsOf(int channelCount, int page)
{
    PageButtons out;
    // 16 channels show no buttons. 20 channels give page 0 only ">" and page 1 only "<".
    out.visible = channelCount > kPlaces;
    out.previous = out.visible && page != 0;
    out.next = out.visible && page == 0;
    return out;
}

void SavePage(VG_CHANNELNAME_CFG* block, int channelCount, int page, const QStringList& texts)
{
    for (int p = 0; p < kPlaces && p < texts.size(); ++p) {
        const int entry = EntryOf(page, p);
        if (entry >= channelCount || entry >= kPlaces * kPages)
            continue;
        char* field = block->entries[entry].szName;
        // A text equal to what the place showed leaves the stored bytes untouched.
        if (texts[p] == ShownName(block->entries[entry]))
            continue;
        const QByteArray utf8 = FitName(texts[p]).toUtf8();
        // Zeroing the whole field first leaves no old bytes behind the new name; at most 127 bytes
        // are copied, so a terminator always remains.
        std::memset(field, 0, sizeof block->entries[entry].szName);
        std::memcpy(field, utf8.constData(), size_t(utf8.size()));
    }
}

} // namespace ChannelNameRules
