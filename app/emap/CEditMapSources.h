#pragma once
// The dialog that adds a picture to the map catalogue: the operator picks an image file, names it and
// may describe it; OK copies it into the maps folder (EmapPictures.h) and accepts. The editor page
// then reads picture() (the file name in the maps folder), name() and description(). An empty path or
// name, and a copy that fails, are said in a message box and the dialog stays open.
//
// Made without parent and run with exec() by the editor page. GUI thread only.
#include "CTitleDialog.h"

class QLineEdit;
class QPushButton;
class QTextEdit;

class CEditMapSources : public CTitleDialog {
    Q_OBJECT
public:
    explicit CEditMapSources(QWidget* parent = nullptr);

    QString picture() const { return m_picture; }
    QString name() const { return m_name; }
    QString description() const { return m_description; }

    QLineEdit* filepath = nullptr;
    QPushButton* browse = nullptr;
    QLineEdit* mapName = nullptr;
    QTextEdit* descriptionEdit = nullptr;
    QPushButton* btnOk = nullptr;
    QPushButton* cancel = nullptr;

public slots:
    void on_browse_clicked();
    void on_ok_clicked();
    void on_cancel_clicked();

private:
    QString m_picture;
    QString m_name;
    QString m_description;
};
