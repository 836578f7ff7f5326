#pragma once
// The PTZ panel's rules that need no widget: item texts of the preset and cruise lists, the preset
// name as the device stores it, the lens buttons' codes and which toggle a running PTZ function
// marks. Plain functions, any thread.
#include <QByteArray>
#include <QString>

// The name part of an item text: everything after the first blank (later blanks kept); empty when the
// text has no blank.
QString PtzItemName(const QString& text);
// "%1 %2" with the number and the name, or the plain number when the name is empty.
QString PtzItemText(int number, const QString& name);
// What a preset record keeps of a name: its UTF-8 bytes, at most maxBytes of them, cut before the
// first character that would not fit whole (a cut never leaves half a character).
QByteArray PresetNameBytes(const QString& name, int maxBytes);
constexpr int kPresetNameMaxBytes = 31; // the record's 32 bytes hold a terminating zero

// Which of the panel's toggles a running function (PTZ_STATUS::nFunction: 1 scan, 2 pattern, 3 cruise,
// 4 pan) marks. Restoring a window marks pan on the pad's centre part; an answer to a PTZ command marks
// the pan page's button.
enum class PtzToggle { None, Scan, Pattern, Cruise, Pan, PadCentre };
PtzToggle ToggleOfFunction(int function, bool fromAnswer);

// PTZ command codes whose answer (261) changes the channel's running function: cruise 14, pan 40/41,
// scan 44/45, pattern 48/49.
bool ChangesPtzFunction(int command);
