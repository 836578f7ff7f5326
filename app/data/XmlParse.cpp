#include "XmlParse.h"

#include <cstring>
#include <tinyxml2.h>

namespace {
// Appended to the text: when the parse reaches the real end, this element is the document's last
// node; when the parse stopped early, it is missing.
const char kEndMark[] = "ZorvikEndOfText";
} // namespace

bool ParseWholeXml(tinyxml2::XMLDocument* doc, QByteArray text)
{
    text.append("\n<").append(kEndMark).append("/>");
    doc->Clear();
    if (doc->Parse(text.constData(), static_cast<size_t>(text.size())) != tinyxml2::XML_SUCCESS)
        return false;
    tinyxml2::XMLNode* last = doc->LastChild();
    const tinyxml2::XMLElement* mark = last ? last->ToElement() : nullptr;
    bool whole = mark && std::strcmp(mark->Name(), kEndMark) == 0 && mark->NoChildren();
    if (whole) {
        doc->DeleteNode(last);
        for (const tinyxml2::XMLNode* n = doc->FirstChild(); n && whole; n = n->NextSibling())
            whole = n->ToText() == nullptr;
    }
    if (!whole)
        doc->Clear();
    return whole;
}
