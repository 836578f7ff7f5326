#pragma once
// The reading rules of Config.ini values (Qt INI settings, UTF-8). There are no built-in defaults:
// an absent key reads as empty text, off or 0. Stateless; any thread (each call reads through the
// caller's settings object).
#include <QByteArray>
#include <QString>

class QSettings;

// The value as text; a value that the INI reader split at commas is joined again.
QString SettingText(const QSettings& settings, const QString& key);
// On exactly when the text is "true" (case-sensitive).
bool SettingFlag(const QSettings& settings, const QString& key);
// Whole-text number: the text must be a decimal integer, otherwise 0.
int SettingWholeNumber(const QSettings& settings, const QString& key);
// Leading-digits number: optional white space and sign, then the leading decimal digits; the rest
// is ignored; no digits give 0 (values beyond the int range are clamped).
int SettingLeadingNumber(const QSettings& settings, const QString& key);

// Whether INI bytes hold a value Qt's INI reader would decode as a serialised QVariant ("@Variant(",
// also inside a list): the decoder trusts the lengths inside it, so a hostile one makes the reader
// allocate gigabytes and the program end. The program never writes such a value.
bool HoldsSerialisedVariant(const QByteArray& iniBytes);
// The same for the INI file at path, read whole; a file that cannot be opened holds none (the reader
// then finds no values).
bool FileHoldsSerialisedVariant(const QString& path);

int WholeNumber(const QString& text);
int LeadingNumber(const QString& text);
