/*
 * Collects figures as rows and prints them as one Markdown table, applying the caller's printf
 * conversion to every number. Every add overload ends in the one that stores a Figure. print
 * formats each row, computes the ratio of our median to the reference median, and reports whether
 * any row is Missed. The goal helpers only compare values with a limit; the caller stores their
 * result in a row.
 */
#include "FigureTable.h"

#include <algorithm>
#include <cstdio>
#include <utility>

namespace bench {

GoalState goalAtMost(double value, double limit)
{
    // The limit itself counts as met.
    return value <= limit ? GoalState::Met : GoalState::Missed;
}

GoalState goalAllAtMost(const std::vector<double>& values, double limit)
{
    // Returning Missed here keeps an empty set from passing trivially, as std::all_of alone would.
    if (values.empty())
        return GoalState::Missed; // nothing measured meets nothing
    const bool all = std::all_of(values.begin(), values.end(), [limit](double v) { return v <= limit; });
    return all ? GoalState::Met : GoalState::Missed;
}

FigureTable::FigureTable(std::string title, const char* conversion)
    : m_title(std::move(title)), m_conversion(conversion)
{
}

void FigureTable::add(Figure figure)
{
    m_rows.push_back(std::move(figure));
}

void FigureTable::add(const std::string& name, const Spread& ours, std::optional<Spread> reference,
                      const std::string& goal, GoalState state)
{
    add(Figure{name, ours, reference, goal, state});
}

void FigureTable::add(const std::string& name, double ours, std::optional<double> reference,
                      const std::string& goal, GoalState state)
{
    Figure f;
    f.name = name;
    // A single value becomes a Spread whose min, median and max are equal, which spreadText prints
    // as one bare number.
    f.ours = Spread{ours, ours, ours};
    if (reference)
        f.reference = Spread{*reference, *reference, *reference};
    f.goal = goal;
    f.state = state;
    add(std::move(f));
}

namespace {

std::string spreadText(const Spread& s, const std::string& conversion)
{
    // Only a spread with all three values equal is printed as one number; any other goes through
    // formatSpread.
    if (s.min == s.max && s.min == s.median) {
        char text[64];
        // The conversion must take exactly one double; output longer than 63 characters is cut
        // off.
        std::snprintf(text, sizeof text, conversion.c_str(), s.median);
        return text;
    }
    return formatSpread(s, conversion.c_str());
}

const char* stateText(GoalState state)
{
    switch (state) {
    case GoalState::Met:
        return "met";
    case GoalState::Missed:
        return "MISSED";
    case GoalState::None:
        break;
    }
    // None prints "-", and so does any value outside the three enumerators.
    return "-";
}

} // namespace

bool FigureTable::print() const
{
    bool allMet = true;
    std::printf("\n%s\n\n", m_title.c_str());
    std::printf("| figure | ours | reference | ratio | goal | met |\n");
    std::printf("|---|---|---|---|---|---|\n");
    for (const Figure& f : m_rows) {
        std::string reference = "-";
        std::string ratio = "-";
        if (f.reference) {
            reference = spreadText(*f.reference, m_conversion);
            // A ratio is given only for a positive reference median, which avoids division by
            // zero; ours 12 against a reference of 10 prints "1.20".
            if (f.reference->median > 0) {
                char text[32];
                std::snprintf(text, sizeof text, "%.2f", f.ours.median / f.reference->median);
                ratio = text;
            }
        }
        std::printf("| %s | %s | %s | %s | %s | %s |\n", f.name.c_str(),
                    spreadText(f.ours, m_conversion).c_str(), reference.c_str(), ratio.c_str(),
                    f.goal.empty() ? "-" : f.goal.c_str(), stateText(f.state));
        // Rows marked None or Met leave allMet true, so a table without goals returns true.
        if (f.state == GoalState::Missed)
            allMet = false;
    }
    // Flushed at once, so the whole table has been written by the time print returns.
    std::fflush(stdout);
    return allMet;
}

} // namespace bench
