#pragma once
// Which elements may stand where a store reads its records. The stores write elements and attributes
// only, each kind of element in its place, so a file that still parses but holds text, an element of
// another name, or a node the program never writes (`<!...>`) where records stand has lost records to
// damage: a record whose `<` became another byte is text, a record renamed by one byte is passed over
// by the reader, and either would be gone at the next save. XmlStoreFile refuses such a file as it
// refuses one that does not parse: it is kept, and no save is written over it.
//
// A shape is a constant of its store; its check is stateless (any thread, the caller's document).
#include <QString>
#include <vector>

namespace tinyxml2 {
class XMLDocument;
class XMLNode;
} // namespace tinyxml2

// Among a place's children: an element of any name may stand there (a reader that walks every
// element of a list, whatever its name); text and nodes the program never writes still may not.
inline constexpr const char kAnyElement[] = "*";

// An element of a store's file and the elements that may stand in it. An element named as a child
// but given no place of its own holds nothing (attributes only).
struct XmlPlace {
    const char* element;               // null: the document's top level (a store without a root element)
    std::vector<const char*> children; // the element names it may hold, or kAnyElement
};

class XmlShape {
public:
    // A file known by its root alone (null: no root element): only the root is looked for, nothing
    // else is checked. Implicit, so a root name stands for it.
    XmlShape(const char* root) : m_root(root) {} // NOLINT(google-explicit-constructor)
    // A store's whole file: a rooted store's top level holds its root; the places say what each
    // element holds (a store without a root lists its top-level elements under a null element).
    XmlShape(const char* root, std::vector<XmlPlace> places) : m_root(root), m_places(std::move(places)) {}

    const char* Root() const { return m_root; }

    // Empty when the document holds only what the places allow (besides comments, white space, and
    // the declaration at its head); otherwise the first thing out of place, with its line. A shape
    // known by its root alone finds nothing.
    QString FindDamage(const tinyxml2::XMLDocument& doc) const;

private:
    const XmlPlace* PlaceOf(const char* element) const;
    QString FindDamageIn(const tinyxml2::XMLNode* node, const char* name,
                         const std::vector<const char*>& children) const;

    const char* m_root;
    std::vector<XmlPlace> m_places;
};
