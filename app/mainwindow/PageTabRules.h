#pragma once
// The rules of the page tabs that need no widget: the title of each page kind, how a tab's title is
// read in each skin, which live-view numbers are open, and which style sheet the main tab bar takes.
#include <QString>
#include <QStringList>
#include <array>

namespace PageTabRules {

constexpr int kLivePages = 4;

// The title key of a page kind ("Main.Playback" ...); null for a kind that names no page.
const char* TitleKey(int type);
// The translated tab title: live views add a blank and their number 1..4.
QString Title(int type, int liveNumber = 0);
// Kinds a home tab or a service may open (the event page, 7..15; the live view is handled apart).
bool IsSinglePageKind(int type);
// Kinds the start-page restore opens as pages (the device configuration is never reopened).
bool IsRestorableKind(int type);

// The text of a tab (or menu entry) that shows title: tab bars and menus take a single "&" as a
// shortcut mark, so it is doubled ("Tour & Task" keeps its "&").
QString TabText(const QString& title);
// A tab's title: its text in the dark skin (1), with a doubled "&" read as one; in the others the
// tab bar keeps the title in the tab's data, and a tab whose data is empty has its title in the text.
QString ReadTitle(int skinStyle, const QString& text, const QString& data);

// For the live-view numbers 1..4: whether a title liveTitle + " n" is among titles.
std::array<bool, kLivePages> LiveNumbersInUse(const QStringList& titles, const QString& liveTitle);

// The style sheet file of the main tab bar: the home-tab sheet while the bar holds one home tab,
// else the program's sheet (names as in the skin's Qss folder).
QString TabBarSheetFile(int tabCount, const QString& firstTitle, const QString& homeTitle);

} // namespace PageTabRules
