#pragma once
// The drive paths kept beside the record-plan stores: an ordered list of distinct paths with a
// cursor, stored under the root DrivesInfo as one Drive (FilePath) per path.
//
// GUI thread only; no lock. Owned by the data manager.
#include <QString>

#include "CursorList.h"
#include "XmlStoreFile.h"

class XMLDrivesInfo {
public:
    XMLDrivesInfo() = default;
    XMLDrivesInfo(const XMLDrivesInfo&) = delete;
    XMLDrivesInfo& operator=(const XMLDrivesInfo&) = delete;

    // -101 for a null path; -102 when the file cannot be read or parsed, -201 without DrivesInfo (the
    // list stays as it was: XmlStoreFile); else replaces the list: -202 at the first Drive without
    // FilePath (paths read before it stay), else 0.
    int Load(const char* path);
    // -101 for a null path; -102 when writing fails or the last load found that file damaged; else
    // 0. The path is not remembered.
    int Save(const char* path);

    // Appends unless an equal path (case-sensitive) is present; true when appended.
    bool AddPath(const QString& path);
    bool Contains(const QString& path) const;
    void RemovePath(const QString& path);
    // 0 and the path under the cursor, or -1 at the end (out unchanged).
    int GetFirstPath(QString& out);
    int GetNextPath(QString& out);

private:
    CursorList<QString> m_paths;
    XmlStoreFile m_file;
};
