#pragma once
// What another OS user of a group-shared folder (mode 2775, no sticky bit) can do to a writer's hidden
// name just before the writer gives its file the final name, made through ownfiles' test seam (which
// runs on the thread that sets it). Tests run as root: the link is made another user's (uid 65534).
#include <QFile>
#include <QString>
#include <functional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "OwnFiles.h"

// How the other user swaps the hidden name.
enum class Swap {
    LinkOverIt,         // a link to the operator's file put over the hidden name
    MovedAsideLinked,   // the file moved aside under a name of theirs, a link put at the hidden name
    OperatorsFileMoved, // the file moved aside, the operator's file in the folder moved to the hidden name
};

// Swaps once, at the first call of the seam for a hidden name (PlaceOwnFile's, before the final name
// is made); the other user's things are made in folder ("aside", "plant").
class SwapBeforeNaming {
public:
    // How the seam is set: ownfiles::SetJudgedHookForTests of the copy of OwnFiles the writer runs
    // with (a test that links the writer's library as an archive shares it; one whose writer runs in
    // the shared test library sets it through a function of that library).
    using SeamSetter = void (*)(std::function<void(const std::string& name)>);

    SwapBeforeNaming(Swap swap, QString folder, QString operatorsFile, QString elsewhereFile,
                     SeamSetter setSeam = ownfiles::SetJudgedHookForTests)
        : m_setSeam(setSeam)
    {
        m_setSeam([this, swap, folder, operatorsFile, elsewhereFile](const std::string& name) {
            if (m_hidden.isEmpty() && name.find(ownfiles::kPartialMark) != std::string::npos) {
                m_hidden = QString::fromStdString(name);
                Do(swap, folder, operatorsFile, elsewhereFile);
            }
        });
    }
    ~SwapBeforeNaming() { m_setSeam({}); }
    SwapBeforeNaming(const SwapBeforeNaming&) = delete;
    SwapBeforeNaming& operator=(const SwapBeforeNaming&) = delete;
    QString Hidden() const { return m_hidden; }

private:
    void Do(Swap swap, const QString& folder, const QString& operatorsFile, const QString& elsewhereFile)
    {
        const QByteArray hidden = QFile::encodeName(m_hidden);
        const QByteArray aside = QFile::encodeName(folder + QStringLiteral("/aside"));
        if (swap != Swap::LinkOverIt && ::rename(hidden.constData(), aside.constData()) != 0)
            return;
        if (swap == Swap::OperatorsFileMoved) {
            ::rename(QFile::encodeName(operatorsFile).constData(), hidden.constData());
            return;
        }
        const QByteArray plant = QFile::encodeName(folder + QStringLiteral("/plant"));
        if (::symlink(QFile::encodeName(elsewhereFile).constData(), plant.constData()) != 0)
            return;
        if (::geteuid() == 0)
            ::lchown(plant.constData(), 65534, 65534);
        ::rename(plant.constData(), hidden.constData());
    }
    SeamSetter m_setSeam;
    QString m_hidden;
};
