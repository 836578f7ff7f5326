/*
 * Listens to the shared UnwrittenFiles signals and, for its own file, shows a blocking message box
 * on failure and a non-blocking hint once the file is written. m_told links the two, so only the
 * page that reported the failure reports the recovery.
 */
#include "UnwrittenFileNotice.h"

#include <QFileInfo>
#include <QWidget>

#include "CDataManager.h"
#include "CHintDialog.h"
#include "CInformation.h"
#include "CInitLanguage.h"
#include "TextKey.h"
#include "UnwrittenFiles.h"

UnwrittenFileNotice::UnwrittenFileNotice(QWidget* page, std::function<QString()> path, const char* failedKey,
                                         const char* writtenKey)
    : QObject(page), m_page(page), m_path(std::move(path)), m_failedKey(failedKey), m_writtenKey(writtenKey)
{
    UnwrittenFiles* files = UnwrittenFiles::Instance();
    connect(files, &UnwrittenFiles::sig_FileNotWritten, this, &UnwrittenFileNotice::OnNotWritten);
    connect(files, &UnwrittenFiles::sig_FileWritten, this, &UnwrittenFileNotice::OnWritten);
}

bool UnwrittenFileNotice::IsMine(const QString& path) const
{
    // The path is asked for anew each time because the store may learn it late. An empty path
    // matches nothing, and the absolute form is compared with the given path.
    const QString mine = m_path ? m_path() : QString();
    return !mine.isEmpty() && QFileInfo(mine).absoluteFilePath() == path;
}

void UnwrittenFileNotice::OnNotWritten(const QString& path, const QString& reason)
{
    // ClaimNotice is asked last, so a hidden page or another file's failure never takes the claim.
    if (!IsMine(path) || !m_page->isVisible() || !UnwrittenFiles::Instance()->ClaimNotice(path))
        return;
    m_told = true;
    CInformation box(m_page);
    box.setText(Translate(m_failedKey).arg(reason));
    box.exec();
}

void UnwrittenFileNotice::OnWritten(const QString& path)
{
    if (!m_told || !IsMine(path))
        return;
    m_told = false;
    auto* notice = new CHintDialog(m_page);
    notice->addHint(Translate(m_writtenKey), 0);
    notice->myShow();
}

UnwrittenFileNotice* UnwrittenFileNotice::ForDeviceList(QWidget* page)
{
    return new UnwrittenFileNotice(
        page, [] { return CDataManager::GetInstance()->GetDeviceStore().Path(); },
        TEXT_KEY("Device.The device list could not be written to data.xml (%1). The change is kept and "
                 "written as soon as possible."),
        TEXT_KEY("Device.The device list is written to data.xml."));
}
