#pragma once
// Parsing a stored XML file whole. tinyxml2 stops without an error at a closing tag that has no
// opening one at the top level and drops everything after it, and it keeps text between top-level
// elements that it cannot read back once printed. A store that saved such a document would lose
// the rest of its file; this parse refuses both. Any thread (the caller owns the document).
#include <QByteArray>

namespace tinyxml2 {
class XMLDocument;
}

// Parses the text into doc. False, with doc emptied, when the text is not well formed, stops
// early, or has text outside the elements. Takes the text by value: a caller that moves it in
// spares a copy of a large file.
bool ParseWholeXml(tinyxml2::XMLDocument* doc, QByteArray text);
