#pragma once
// Tells the operator, on the page that changed a store, that the store's file could not be written and
// why, and later that it was written after all. For a store whose writes happen after the page's action
// (data.xml's saver thread): the page makes one of these for the file. When the file cannot be written
// while the page is shown, a message box on the page gives the page's text with the system's reason,
// once for each spell of failures, and one page tells it (UnwrittenFiles::ClaimNotice); when the file
// is written after all, a sliding notice on the page says so.
//
// GUI thread; owned by the page (a child of it).
#include <QObject>
#include <QString>
#include <functional>

class QWidget;

class UnwrittenFileNotice : public QObject {
    Q_OBJECT
public:
    // path gives the file's path when a failure arrives (the store may learn it late); failedKey is a
    // text key whose %1 is the system's reason, writtenKey a text key.
    UnwrittenFileNotice(QWidget* page, std::function<QString()> path, const char* failedKey,
                        const char* writtenKey);

    // The device list (data.xml), for the pages that change devices and groups.
    static UnwrittenFileNotice* ForDeviceList(QWidget* page);

private:
    bool IsMine(const QString& path) const;
    void OnNotWritten(const QString& path, const QString& reason);
    void OnWritten(const QString& path);

    QWidget* m_page;
    std::function<QString()> m_path;
    const char* m_failedKey;
    const char* m_writtenKey;
    bool m_told = false; // this page told the failure, so it tells when the file is written
};
