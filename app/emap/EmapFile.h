#pragma once
// The e-map's one file, maps/map.info in the data folder: the picture catalogue ("IMGINFO" of "IMG"),
// the maps built on those pictures ("MAPINFO" of "SCENE", each holding its "IDEV" and "IIMG" hot
// spots) and the counter of picture ids ("GlobalID"). Each page keeps one EmapDocument; the elements
// belong to it, and list entries, tree entries and hot spots point into it.
//
// Loading mends what the pages need: a missing "GlobalID", "IMGINFO" or "MAPINFO" is added, and the
// counter is raised past every stored picture id, so a new picture never takes an id already used.
// A file that exists but cannot be read (unreadable, too large, not well formed, another root, text or
// a node never written where pictures, maps or hot spots stand) is reported (LoadResult, a log line)
// and kept: the document then holds the empty skeleton, and Save
// refuses to write over that file until a later load of it succeeds.
//
// Threads: GUI thread only (the pages and the map view).
#include <QString>
#include <memory>
#include <optional>
#include <tinyxml2.h>

// The folder of the map file and its pictures (data folder + "/maps"), and the paths in it; empty
// while the program has no data folder (nothing is then read or written).
QString EmapFolder();
QString EmapFilePath();
QString EmapPicturePath(const QString& image);

// A number of the file, read like C atoi (leading blanks, sign, digits; 0 without any).
int EmapInt(const tinyxml2::XMLElement* element, const char* name);
// An attribute as UTF-8 text; empty when absent.
QString EmapText(const tinyxml2::XMLElement* element, const char* name);
bool EmapHas(const tinyxml2::XMLElement* element, const char* name);

// The first "IMG" under a picture catalogue whose "id" is id; null when none (or no catalogue).
tinyxml2::XMLElement* FindPictureIn(tinyxml2::XMLElement* imgInfo, int id);

// The key of a hot-spot element (EmapKeys.h): "IIMG" by its "id", "IDEV" by "id", "channelType" and
// "channel" (absent values 0); none without "id" or when the key cannot be made.
std::optional<qint64> ElementSpotKey(const tinyxml2::XMLElement* element);

class EmapDocument {
public:
    enum class LoadResult {
        Loaded,  // the file was read
        NoFile,  // there was none: the skeleton, and the first save creates the file
        Damaged, // the file is kept untouched; the skeleton is in memory and Save refuses that file
    };
    static constexpr int kFirstCounter = 10000;

    // A document for a path (EmapFilePath() by default), empty until Load.
    explicit EmapDocument(QString path = EmapFilePath());
    ~EmapDocument();
    EmapDocument(const EmapDocument&) = delete;
    EmapDocument& operator=(const EmapDocument&) = delete;

    // Empties the document and reads the file into it (see the header comment).
    LoadResult Load();
    // What the last load found wrong in the file (empty when it loaded or there was none).
    QString LoadError() const { return m_error; }

    // Writes the whole document through a temporary file and a rename, creating the folder first.
    // False, with *error set, when the folder cannot be made, the file cannot be written, or the
    // path holds a damaged file that was never read. The editor's save on a user's request: it is
    // refused (false, the file untouched, a log line) when the logged-in user lacks the E-Map page's
    // right (UserRights::MayChange).
    bool Save(QString* error = nullptr);
    // The same write for a map the program made itself (the demo data's build tool): no user asks,
    // so no right is checked.
    bool SaveProgramMade(QString* error = nullptr);

    tinyxml2::XMLDocument& Xml() { return m_doc; }
    const QString& Path() const { return m_path; }
    tinyxml2::XMLElement* Root() const { return m_root; }
    tinyxml2::XMLElement* GlobalId() const { return m_globalId; }
    tinyxml2::XMLElement* ImgInfo() const { return m_imgInfo; }
    tinyxml2::XMLElement* MapInfo() const { return m_mapInfo; }

    // The last picture id handed out.
    int Counter() const;
    // Appends a new "IMG" (id = counter + 1, name, image, desc, parentid 0, in this order) and moves
    // the counter on; null when the counter cannot move on (it is at the largest id).
    tinyxml2::XMLElement* AddPicture(const QString& name, const QString& image, const QString& desc);
    // The first "IMG" whose "id" is id; null when none.
    tinyxml2::XMLElement* FindPicture(int id) const;

private:
    void AddSkeleton();
    void Locate();
    void Mend();

    QString m_path;
    tinyxml2::XMLDocument m_doc;
    struct FileState;
    std::unique_ptr<FileState> m_file;
    QString m_error;
    tinyxml2::XMLElement* m_root = nullptr;
    tinyxml2::XMLElement* m_globalId = nullptr;
    tinyxml2::XMLElement* m_imgInfo = nullptr;
    tinyxml2::XMLElement* m_mapInfo = nullptr;
};
