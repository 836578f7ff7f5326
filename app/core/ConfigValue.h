#pragma once
// The reading rules of Config.ini values (Qt INI settings, UTF-8). There are no built-in defaults:
// an absent key reads as empty text, off or 0. Stateless; any thread (each call reads through the
// caller's settings object).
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

int WholeNumber(const QString& text);
int LeadingNumber(const QString& text);
