/*
 * Checks a parsed document against the shape's places and returns a description of the first node
 * out of place. FindDamage picks the allowed top-level names: the root alone, or the children of
 * the place with a null element. FindDamageIn then walks every node and skips comments, blank text
 * and the top-level declaration. It checks each element's name against its parent's allowed
 * children and recurses with the element's own place.
 */
#include "XmlShape.h"

#include <algorithm>
#include <cstring>
#include <tinyxml2.h>

namespace {

using tinyxml2::XMLNode;

bool Named(const char* a, const char* b)
{
    // A null name never matches by text; the null top-level place is found only through pointer
    // equality in PlaceOf.
    return a && b && std::strcmp(a, b) == 0;
}

bool IsBlank(const char* text)
{
    // A null text counts as blank.
    for (const char* c = text; c && *c; ++c) {
        if (*c != ' ' && *c != '\t' && *c != '\n' && *c != '\r')
            return false;
    }
    return true;
}

QString Where(const XMLNode* node, const char* parent)
{
    return QStringLiteral("line %1, in %2")
        .arg(node->GetLineNum())
        .arg(parent ? QString::fromUtf8(parent) : QStringLiteral("the document"));
}

} // namespace

const XmlPlace* XmlShape::PlaceOf(const char* element) const
{
    const auto it = std::find_if(m_places.begin(), m_places.end(), [&](const XmlPlace& p) {
        // Pointer equality lets PlaceOf(nullptr) find the top-level place.
        return p.element == element || Named(p.element, element);
    });
    return it == m_places.end() ? nullptr : &*it;
}

QString XmlShape::FindDamage(const tinyxml2::XMLDocument& doc) const
{
    // A shape with no places checks nothing.
    if (m_places.empty())
        return QString();
    const XmlPlace* top = PlaceOf(nullptr);
    const std::vector<const char*> topLevel = m_root ? std::vector<const char*>{m_root}
                                              : top  ? top->children
                                                     : std::vector<const char*>();
    return FindDamageIn(&doc, nullptr, topLevel);
}

QString XmlShape::FindDamageIn(const tinyxml2::XMLNode* node, const char* name,
                               const std::vector<const char*>& children) const
{
    static const std::vector<const char*> kNothing;
    // Records of one kind follow each other: the judgement of the last name serves the next.
    const char* lastName = nullptr;
    const std::vector<const char*>* lastInner = nullptr;
    for (const XMLNode* n = node->FirstChild(); n; n = n->NextSibling()) {
        // A declaration is skipped only at the document level; inside an element it falls through
        // and is reported.
        if (n->ToComment() || (n->ToDeclaration() && !name))
            continue;
        if (const tinyxml2::XMLText* text = n->ToText()) {
            if (IsBlank(text->Value()))
                continue;
            return QStringLiteral("text (%1)").arg(Where(n, name));
        }
        const tinyxml2::XMLElement* e = n->ToElement();
        if (!e)
            return QStringLiteral("a node the program never writes (%1)").arg(Where(n, name));
        // A run of siblings with one name is checked once, and the first one's inner list is
        // reused.
        if (!Named(lastName, e->Name())) {
            if (std::none_of(children.begin(), children.end(),
                             [&](const char* c) { return Named(c, e->Name()) || Named(c, kAnyElement); }))
                return QStringLiteral("an element %1 (%2)").arg(QString::fromUtf8(e->Name()), Where(n, name));
            const XmlPlace* inner = PlaceOf(e->Name());
            lastName = e->Name();
            // An element with no place of its own may hold no child element, so any child makes it
            // damaged.
            lastInner = inner ? &inner->children : &kNothing;
        }
        // The parser bounds the depth of a document, and so this recursion.
        if (!e->NoChildren()) {
            const QString damage = FindDamageIn(e, e->Name(), *lastInner);
            if (!damage.isEmpty())
                return damage;
        }
    }
    return QString();
}
