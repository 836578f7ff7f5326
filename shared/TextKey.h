#pragma once
// Marks a literal as a text key ("Group.English text") where it is stored for later translation,
// for example in a table. It expands to the literal itself. The build collects every literal given
// to TEXT_KEY(...) or to Translate("...") into Language/English.ini, so write keys literally there.
#define TEXT_KEY(literal) literal
