#pragma once
// The tour pages' rules without widgets: names as the tour records hold them (at most 63 bytes of
// UTF-8, cut at a character boundary), the task dialog's name limit, and time fields read as bounded
// seconds.
#include <QString>
#include <string>

namespace TourTaskRules {

// Bytes of a plan or task name in the records (a 64-byte field with its terminating zero).
constexpr int kNameBytes = 63;
// Characters (UTF-16 code units) of a task name in the task dialog.
constexpr int kTaskNameChars = 50;

// The UTF-8 form of the name, cut after the last whole character that fits in kNameBytes.
std::string FitName(const QString& name);
// The stored UTF-8 name as text.
QString NameText(const std::string& name);
// Whether a task name the operator typed may be stored as it is: at most kTaskNameChars characters
// and kNameBytes bytes of UTF-8.
bool TaskNameFits(const QString& name);
// Seconds typed in a time field: empty or invalid text 0, larger values the executor's bound (a day).
int Seconds(const QString& text);
// The longest task time a task may have, in seconds (the executor's bound, a day).
int MaxTaskSeconds();
// Whether a typed task time lies within 1 .. MaxTaskSeconds().
bool TaskTimeFits(const QString& text);

} // namespace TourTaskRules
