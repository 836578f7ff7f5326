#pragma once
// A path field with a browse button over its right end that chooses a file or a folder according
// to fileMode; the path is set through the button or by the owner, not typed. The button is a child
// of the edit's parent. Choosers go through ChooseFile (FileChooser.h). GUI thread only.
#include <QLineEdit>

#include "FileChooser.h"

class QPushButton;

class CFileLineEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit CFileLineEdit(QWidget* parent = nullptr);

    // 1 a WAV file, 2 an XML file, any other value a folder (or a BIN file with binFilter).
    int fileMode = 0;
    bool binFilter = false;

    QPushButton* browseButton() const { return m_button; }

    // What the button asks the chooser for, given the mode and the edit's current text.
    static FileChooserRequest RequestFor(int fileMode, bool binFilter, const QString& current);

public slots:
    // Runs the chooser and writes the result into the edit; a cancelled chooser, or a file that
    // cannot be opened for reading, leaves the text as it was.
    void button_click();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QPushButton* m_button = nullptr;
};
