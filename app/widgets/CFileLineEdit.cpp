/*
 * Gives the path field its browse button and turns a click into a chosen path. The constructor
 * makes the button a sibling of the edit and connects its click. resizeEvent keeps the button over
 * the edit's right end. button_click gets a request from RequestFor, runs ChooseFile and writes
 * the result into the edit.
 */
#include "CFileLineEdit.h"

#include <QFile>
#include <QFileInfo>
#include <QPushButton>

#include "CAppContext.h"
#include "CInitLanguage.h"
#include "FileChooser.h"

CFileLineEdit::CFileLineEdit(QWidget* parent) : QLineEdit(parent)
{
    m_button = new QPushButton(parent);
    m_button->setStyleSheet(QStringLiteral("border-image: url(") + CAppContext::GetInstance()->strSkinPath +
                            QStringLiteral("/Dialog/file.png);border: 0px solid;padding:0px"));
    setFocusPolicy(Qt::NoFocus);
    connect(m_button, &QPushButton::clicked, this, &CFileLineEdit::button_click);
}

void CFileLineEdit::resizeEvent(QResizeEvent* event)
{
    QLineEdit::resizeEvent(event);
    const QRect g = geometry();
    // geometry() is in the parent's coordinates, which suit the sibling button. For example, an
    // edit at (10,20) sized 200x24 puts the button at (186,21) sized 23x22, and the right text
    // margin keeps the text from running under it.
    m_button->setGeometry(g.x() + g.width() - g.height(), g.y() + 1, g.height() - 1, g.height() - 2);
    setTextMargins(0, 0, m_button->width(), 0);
}

FileChooserRequest CFileLineEdit::RequestFor(int fileMode, bool binFilter, const QString& current)
{
    FileChooserRequest request;
    request.startPath = current;
    if (fileMode == 1) {
        request.caption = Translate("MyCtrl.Select a wav file");
        request.filter = Translate("MyCtrl.Wav File(*.wav)");
    } else if (fileMode == 2) {
        request.caption = Translate("MyCtrl.Select a xml file");
        request.filter = Translate("MyCtrl.Xml File(*.xml)");
    } else if (binFilter) {
        request.filter = QStringLiteral("*.bin;;*.*");
    } else {
        // The folder chooser starts at the current path (while there is none, where ChooseFile starts
        // a chooser without one) and says what it is for.
        request.kind = FileChooserRequest::Folder;
        request.caption = Translate("MyCtrl.Select a folder");
    }
    return request;
}

void CFileLineEdit::button_click()
{
    const FileChooserRequest request = RequestFor(fileMode, binFilter, text());
    const QString chosen = ChooseFile(this, request);
    if (chosen.isEmpty())
        return;
    if (request.kind == FileChooserRequest::Folder) {
        // A chosen folder is written with forward slashes only.
        setText(QString(chosen).replace(QLatin1Char('\\'), QLatin1Char('/')));
        return;
    }
    QFile file(chosen);
    if (!file.open(QIODevice::ReadOnly))
        return; // not readable: not taken
    const QFileInfo info(file);
    file.close();
    // Rebuilt from the file's info, so the text is always an absolute path.
    setText(info.absolutePath() + QLatin1Char('/') + info.fileName());
}
