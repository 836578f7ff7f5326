#pragma once
// The one way a benchmark prints what it measured: a Markdown table with a row per figure, each figure
// as our side, the reference that did the same work in the same run, their ratio, the goal and whether
// the goal is met. A row says "met" only when the caller judged the goal from every part of the work the
// goal names (all windows, all cases); a figure without a goal says "-".
//
// Used on the benchmark's main thread only.

#include "Measure.h"

#include <optional>
#include <string>
#include <vector>

namespace bench {

enum class GoalState { None, Met, Missed };

// Met when value <= limit (a goal written "at most").
GoalState goalAtMost(double value, double limit);
// Met when every value <= limit: a goal over several windows or cases is judged on all of them.
GoalState goalAllAtMost(const std::vector<double>& values, double limit);

struct Figure {
    std::string name;                // what is measured, with its unit: "search, ms"
    Spread ours;                     // median [min, max] of our side's repetitions
    std::optional<Spread> reference; // the same work done by the reference; none for a bare figure
    std::string goal;                // "ratio <= 1.2", "p95 <= 80 ms"; empty for none
    GoalState state = GoalState::None;
};

class FigureTable {
public:
    // conversion: the printf conversion of the numbers ("%.2f").
    explicit FigureTable(std::string title, const char* conversion = "%.2f");

    void add(Figure figure);
    // A figure from repetitions on each side.
    void add(const std::string& name, const Spread& ours, std::optional<Spread> reference,
             const std::string& goal = {}, GoalState state = GoalState::None);
    // A figure measured once (no spread) on each side.
    void add(const std::string& name, double ours, std::optional<double> reference,
             const std::string& goal = {}, GoalState state = GoalState::None);

    // Prints the title and the table to stdout, and returns false when any goal is missed.
    bool print() const;

private:
    std::string m_title;
    std::string m_conversion;
    std::vector<Figure> m_rows;
};

} // namespace bench
