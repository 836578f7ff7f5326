/*
 * Resolves where a write of a path lands by walking its names with lstat and readlink, as the
 * kernel would. LookUp turns the path into a queue of names and walks from the root or the base
 * folder, putting each link's text in front of the names still to come. ResolveWriteTarget repeats
 * LookUp on each final link's text, taken from that link's folder. WriteTargetPath decodes its
 * result.
 */
#include "WritePath.h"

#include <QDir>
#include <QFile>
#include <climits>
#include <deque>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The kernel follows at most this many links in one lookup of a path (MAXSYMLINKS).
constexpr int kMaxLinksPerLookup = 40;
// The store writer (SafeFile.h) follows a final link to its target this many times at most; a chain
// that goes on has the link itself replaced.
constexpr int kMaxFinalLinks = 127;

QByteArray JoinName(const QByteArray& folder, const QByteArray& name)
{
    // Avoids a doubled slash at the root: "/" and "etc" give "/etc".
    return folder == "/" ? '/' + name : folder + '/' + name;
}

// A link's text; empty when it cannot be read or does not fit.
QByteArray LinkText(const QByteArray& link)
{
    char buffer[PATH_MAX];
    const ssize_t n = ::readlink(link.constData(), buffer, sizeof buffer);
    // A length equal to the buffer may mean the text was cut, so it counts as not fitting, like a
    // failed read or empty text.
    if (n <= 0 || size_t(n) >= sizeof buffer)
        return QByteArray();
    return QByteArray(buffer, n);
}

} // namespace

namespace writepath {

QByteArray ParentFolder(const QByteArray& path)
{
    const qsizetype slash = path.lastIndexOf('/');
    return slash <= 0 ? QByteArray("/") : path.left(slash);
}

QByteArray WorkingFolder()
{
    char buffer[PATH_MAX];
    if (::getcwd(buffer, sizeof buffer))
        return QByteArray(buffer);
    return QFile::encodeName(QDir::currentPath());
}

QByteArray LookUp(const QByteArray& path, const QByteArray& base, bool* lastIsLink)
{
    std::deque<QByteArray> names;
    for (const QByteArray& name : path.split('/'))
        if (!name.isEmpty() && name != ".")
            names.push_back(name);
    QByteArray at = path.startsWith('/') ? QByteArray("/") : base;
    int links = 0;
    *lastIsLink = false;
    while (!names.empty()) {
        const QByteArray name = names.front();
        names.pop_front();
        if (name == "..") {
            at = ParentFolder(at);
            continue;
        }
        const QByteArray next = JoinName(at, name);
        struct stat st;
        const bool found = ::lstat(next.constData(), &st) == 0;
        if (found && S_ISLNK(st.st_mode) && names.empty()) {
            *lastIsLink = true;
            return next;
        }
        QByteArray target;
        // Past kMaxLinksPerLookup links the text stays empty, so the lookup stops below as it does
        // at a name that is no folder.
        if (found && S_ISLNK(st.st_mode) && ++links <= kMaxLinksPerLookup)
            target = LinkText(next);
        if (!found || (!S_ISDIR(st.st_mode) && !names.empty() && target.isEmpty())) {
            QByteArray stopped = next;
            for (const QByteArray& rest : names)
                stopped += '/' + rest;
            return stopped;
        }
        if (target.isEmpty()) { // a folder, or the last name
            at = next;
            continue;
        }
        const QList<QByteArray> inLink = target.split('/');
        // Pushed in reverse so that the link's names come out in their own order ahead of the
        // rest: text "a/b" followed by "c" gives a, b, c.
        for (auto it = inLink.crbegin(); it != inLink.crend(); ++it)
            if (!it->isEmpty() && *it != ".")
                names.push_front(*it);
        // A link text that starts with a slash restarts the walk at the root.
        if (target.startsWith('/'))
            at = "/";
    }
    return at;
}

QByteArray ResolveWriteTarget(const QString& path, bool* ended)
{
    *ended = true;
    if (path.isEmpty())
        return QByteArray();
    bool isLink = false;
    QByteArray at = LookUp(QFile::encodeName(path), WorkingFolder(), &isLink);
    const QByteArray first = at;
    // hops counts the final links followed; at kMaxFinalLinks, or at a link that cannot be read,
    // the chain is given up and the first final link is returned.
    for (int hops = 0; isLink; ++hops) {
        const QByteArray target = LinkText(at);
        if (hops == kMaxFinalLinks || target.isEmpty()) {
            *ended = false;
            return first;
        }
        at = LookUp(target, ParentFolder(at), &isLink);
    }
    return at;
}

} // namespace writepath

QString WriteTargetPath(const QString& path)
{
    bool ended = true;
    return QFile::decodeName(writepath::ResolveWriteTarget(path, &ended));
}
