#pragma once
// Bounds of the waits on what the window system or another process does, for the tests on a real X
// server. They hold on a machine loaded several times over its cores (CI shares its runner with
// parallel builds and tests): a wait ends as soon as its condition holds, so a generous bound costs
// nothing when all goes well and only lengthens a failing run.

// A window shown, painted, moved, resized or closed; a menu or popup coming up.
constexpr int kScreenWaitMs = 30000;
// A program started until its first window, or asked to end until it has ended.
constexpr int kProgramWaitMs = 120000;
