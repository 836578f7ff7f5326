/*
 * Builds and runs the add-picture dialog: a grid with a path field filled only through a file
 * chooser, a name field, a plain-text description, and OK and Cancel buttons. OK checks that the
 * path and the name are not empty, copies the picture into the maps folder and only then stores
 * the copied file name, the name and the description for picture(), name() and description()
 * before accepting. Any failed check or copy is shown in a modal message box, and the dialog stays
 * open with its fields unchanged. Cancel rejects without setting the stored values.
 */
#include "CEditMapSources.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpacerItem>
#include <QTextEdit>

#include "CInformation.h"
#include "CInitLanguage.h"
#include "EmapFile.h"
#include "EmapPictures.h"
#include "FileChooser.h"
#include "TextKey.h"

namespace {

// Shows the text in a modal information box and returns only once it is closed, so each caller's
// early return follows the operator's acknowledgement.
void Say(const QString& text)
{
    CInformation box;
    box.setText(text);
    box.exec();
}

} // namespace

CEditMapSources::CEditMapSources(QWidget* parent) : CTitleDialog(parent, true)
{
    QWidget* central = addInnerForm(QSize(399, 237));
    central->setObjectName(QStringLiteral("centralWidget"));
    if (QWidget* form = central->parentWidget())
        form->setObjectName(QStringLiteral("CEditMapSources"));
    auto* grid = new QGridLayout(central);
    grid->setObjectName(QStringLiteral("gridLayout"));
    auto label = [central](const char* name, const char* key) {
        auto* l = new QLabel(Translate(key), central);
        l->setObjectName(QLatin1String(name));
        return l;
    };
    auto button = [central](const char* name, const char* key) {
        auto* b = new QPushButton(Translate(key), central);
        b->setObjectName(QLatin1String(name));
        b->setMinimumSize(75, 23);
        return b;
    };
    filepath = new QLineEdit(central);
    filepath->setObjectName(QStringLiteral("filepath"));
    filepath->setMinimumHeight(23);
    filepath->setContextMenuPolicy(Qt::NoContextMenu);
    // Disabled, so the operator cannot type a path; Browse is the only way to set one.
    filepath->setEnabled(false);
    browse = button("browse", TEXT_KEY("Emap.Browse"));
    mapName = new QLineEdit(central);
    mapName->setObjectName(QStringLiteral("mapName"));
    mapName->setMinimumHeight(23);
    mapName->setContextMenuPolicy(Qt::NoContextMenu);
    descriptionEdit = new QTextEdit(central);
    descriptionEdit->setObjectName(QStringLiteral("description"));
    descriptionEdit->setContextMenuPolicy(Qt::NoContextMenu);
    // Pasted formatting is dropped, since the description is read back with toPlainText().
    descriptionEdit->setAcceptRichText(false);
    btnOk = button("btnOk", TEXT_KEY("Emap.OK"));
    cancel = button("cancel", TEXT_KEY("Emap.Cancel"));

    grid->addWidget(label("label", TEXT_KEY("Emap.Picture Path:")), 0, 0);
    grid->addWidget(filepath, 0, 1, 1, 2);
    grid->addWidget(browse, 0, 3);
    grid->addWidget(label("label_2", TEXT_KEY("Emap.Picture Name:")), 1, 0);
    grid->addWidget(mapName, 1, 1, 1, 2);
    QLabel* describe = label("label_3", TEXT_KEY("Emap.Picture Discribe:"));
    describe->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    grid->addWidget(describe, 2, 0);
    grid->addWidget(descriptionEdit, 2, 1, 1, 3);
    // The expanding spacer in column 1 pushes OK and Cancel into the two right-hand columns.
    grid->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum), 3, 1);
    grid->addWidget(btnOk, 3, 2);
    grid->addWidget(cancel, 3, 3);
    setTitle(Translate(TEXT_KEY("Emap.Add Picture")));

    connect(browse, &QPushButton::clicked, this, &CEditMapSources::on_browse_clicked);
    connect(btnOk, &QPushButton::clicked, this, &CEditMapSources::on_ok_clicked);
    connect(cancel, &QPushButton::clicked, this, &CEditMapSources::on_cancel_clicked);
}

void CEditMapSources::on_browse_clicked()
{
    FileChooserRequest request;
    request.kind = FileChooserRequest::OpenFile;
    request.caption = Translate(TEXT_KEY("Emap.Browse"));
    // No start of its own: the chooser opens in the last folder chosen in this run, else at home.
    request.filter = Translate(TEXT_KEY("Emap.Images (*.png *.xpm *.jpg *.bmp)"));
    // A cancelled choice empties the field.
    filepath->setText(ChooseFile(this, request));
}

void CEditMapSources::on_ok_clicked()
{
    const QString path = filepath->text();
    const QString name = mapName->text();
    if (path.isEmpty()) {
        Say(Translate(TEXT_KEY("Emap.The path of picture is empty!")));
        return;
    }
    if (name.isEmpty()) {
        Say(Translate(TEXT_KEY("Emap.The name of picture is empty!")));
        return;
    }
    QString fileName, error;
    // The copy runs before accept(), so the picture is already in the maps folder when the editor
    // page reads picture(). That value is the file name returned by the copy, not the path the
    // operator chose.
    if (!CopyPictureIntoMaps(path, EmapFolder(), &fileName, &error)) {
        Say(Translate(TEXT_KEY("Emap.The picture could not be copied into the maps folder:")) +
            QLatin1Char('\n') + error);
        return;
    }
    // These are set only after both checks and the copy have succeeded, so a failed attempt never
    // leaves a partial result behind.
    m_picture = fileName;
    m_name = name;
    m_description = descriptionEdit->toPlainText();
    accept();
}

void CEditMapSources::on_cancel_clicked()
{
    reject();
}
