#pragma once
// The menu-rights mask of roles and users: a 16-bit set (kept in an int) of the pages and functions
// a role or user may open, the language key of each bit, the orders in which the users page offers
// and shows them, and the stored text form (the mask printed as "%d", enciphered with the owner's
// name as suffix, kept as hexadecimal text). The login reads the stored form back into the
// context's mask; UserRights decides from it what may be opened.
//
// Pure functions; any thread (Translate reads the loaded language file).
#include <QList>
#include <QString>

#include "UserRights.h" // the bits (MenuRights::k...)

namespace MenuRights {

// The name of the built-in administrator role and user.
inline QString AdminName()
{
    return QStringLiteral("admin");
}

// The language key of a bit ("User.Live view" ...); null for a value that is not one bit of the mask.
const char* Key(int bit);
// The 16 bits in the order of the bit table (0x8000 down to 0x0001).
QList<int> TableOrder();
// The 12 bits the page ever shows or offers, in display order: 0x8000, 0x4000, 0x2000, 0x0100 ...
// 0x0001 (the four never-offered bits are left out).
QList<int> DisplayOrder();

// The bits of mask in display order; kUsers only when admin is true. With mask kAll and admin false
// these are the eleven bits a new role is offered.
QList<int> BitsOf(int mask, bool admin);
// The bits a role editor offers: all of the display order, kUsers only for the role "admin".
QList<int> OfferedToRole(bool admin);

// ORs into mask every bit whose translated key equals text; returns the new mask.
int AddBitByText(int mask, const QString& text);

// The stored form of mask for owner: false (out untouched) when the owner's name is too long for the
// cipher.
bool EncipherMask(int mask, const QString& owner, QString* hex);
// The mask a stored right text holds for owner: 0 when the text is missing, does not decipher or
// does not end in the owner's name.
int DecipherMask(const QString& hex, const QString& owner);

} // namespace MenuRights
