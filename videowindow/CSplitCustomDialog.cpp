/*
 * Builds and runs the split chooser pop-up. SetupUi lays out a heading and two rows of five
 * buttons for each table, then the edit button. The constructor draws the normal previews once,
 * and slot_setbtnCIcon redraws the custom ones. That redraw runs again on every show and on every
 * setPaneLimit, because custom layouts and the limit can change while the pop-up is hidden. Every
 * layout button goes to slot_btnWndSwidch, which finds the table from the list that holds the
 * sender, emits the choice and hides.
 */
#include "CSplitCustomDialog.h"

#include "CSegmentationDialog.h"
#include "LibrarySettings.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
const QString kFill = QStringLiteral("#5c6576");
const QString kLine = QStringLiteral("#eeeeee");
// Pixel size of each preview: the settings draw at this size and each button shows its icon at it.
constexpr int kPreview = 30;
} // namespace

CSplitCustomDialog::CSplitCustomDialog(QWidget* parent) : QWidget(parent)
{
    SetupUi();
    setWindowFlags(Qt::Popup | Qt::FramelessWindowHint);
    LibrarySettings* settings = LibrarySettings::instance();
    setStyleSheet(settings->styleSheet(QStringLiteral("liveviewsheet.qss")));
    m_labNormal->setText(LangText(QStringLiteral("Paneron.Normal Split")));
    m_labCustom->setText(LangText(QStringLiteral("Paneron.Custom Split")));
    m_btnEditSplit->setToolTip(LangText(QStringLiteral("Paneron.Edit split")));

    // The settings are shared, so the preview size is set just before drawing; drawLayoutPreview
    // draws at whatever size is set.
    settings->setPreviewSize(QSize(kPreview, kPreview));
    for (QToolButton* b : m_normal + m_custom)
        b->setIconSize(QSize(kPreview, kPreview));
    // The normal table is drawn only here; only the custom buttons are redrawn later.
    for (int i = 0; i < m_normal.size(); ++i)
        m_normal[i]->setIcon(QIcon(settings->drawLayoutPreview(LibrarySettings::Normal, i, kFill, kLine)));
    slot_setbtnCIcon();

    setMouseTracking(true);
    connect(m_btnEditSplit, &QToolButton::clicked, this, &CSplitCustomDialog::btnEditclicked);
    // All twenty buttons share one slot, which tells them apart by which list holds the sender.
    for (QToolButton* b : m_normal + m_custom)
        connect(b, &QToolButton::clicked, this, &CSplitCustomDialog::slot_btnWndSwidch);
}

void CSplitCustomDialog::SetupUi()
{
    setObjectName(QStringLiteral("CSplitCustomDialog"));
    setWindowTitle(QStringLiteral("CSplitCustomDialog"));
    resize(238, 274);
    auto* outer = new QVBoxLayout(this);
    outer->setObjectName(QStringLiteral("verticalLayout_2"));
    outer->setSpacing(0);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* menu = new QWidget(this);
    menu->setObjectName(QStringLiteral("MenuWidget"));
    menu->setAttribute(Qt::WA_StyledBackground);
    outer->addWidget(menu);
    auto* column = new QVBoxLayout(menu);
    column->setSpacing(6);
    column->setContentsMargins(11, 11, 11, 11);

    const auto heading = [&](const char* name) {
        auto* l = new QLabel(menu);
        l->setObjectName(QLatin1String(name));
        l->setMinimumHeight(23);
        column->addWidget(l);
        return l;
    };
    const auto buttonRows = [&](const char* prefix, const char* row1, const char* row2,
                                QList<QToolButton*>& out) {
        for (const char* rowName : {row1, row2}) {
            auto* row = new QHBoxLayout();
            row->setObjectName(QLatin1String(rowName));
            row->setSpacing(6);
            for (int k = 0; k < 5; ++k) {
                auto* b = new QToolButton(menu);
                // out.size() counts across both rows, so the first row gets prefix1 to prefix5 and
                // the second prefix6 to prefix10.
                b->setObjectName(QStringLiteral("%1%2").arg(QLatin1String(prefix)).arg(out.size() + 1));
                b->setMinimumSize(30, 30);
                b->setIconSize(QSize(30, 30));
                row->addWidget(b);
                out.append(b);
            }
            column->addLayout(row);
        }
    };
    m_labNormal = heading("labNormal");
    buttonRows("btnN", "horizontalLayout", "horizontalLayout_2", m_normal);
    m_labCustom = heading("labCustom");
    buttonRows("btnC", "horizontalLayout_3", "horizontalLayout_4", m_custom);

    auto* widget = new QWidget(menu);
    widget->setObjectName(QStringLiteral("widget"));
    auto* row = new QHBoxLayout(widget);
    row->setObjectName(QStringLiteral("horizontalLayout_5"));
    row->setSpacing(0);
    row->setContentsMargins(0, 0, 0, 0);
    // The expanding spacer pushes the edit button to the right end of its row.
    row->addItem(new QSpacerItem(313, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    m_btnEditSplit = new QToolButton(widget);
    m_btnEditSplit->setObjectName(QStringLiteral("btnEditSplit"));
    m_btnEditSplit->setFixedSize(21, 17);
    row->addWidget(m_btnEditSplit);
    column->addWidget(widget);
}

void CSplitCustomDialog::setPaneLimit(int panes)
{
    m_paneLimit = panes;
    // A new limit can enable or disable custom buttons, so their state is recomputed at once.
    slot_setbtnCIcon();
}

bool CSplitCustomDialog::customSelectable(int index) const
{
    const SplitLayout& l = LibrarySettings::instance()->layout(LibrarySettings::Custom, index);
    // A limit of 0 or less checks only IsValid. With a limit of 4, a valid 6-pane layout gives
    // false and a valid 4-pane layout gives true.
    return l.IsValid() && (m_paneLimit <= 0 || l.paneCount <= m_paneLimit);
}

void CSplitCustomDialog::slot_setbtnCIcon()
{
    LibrarySettings* settings = LibrarySettings::instance();
    // Set again because another user of the shared settings may have changed the preview size
    // since the constructor ran.
    settings->setPreviewSize(QSize(kPreview, kPreview));
    for (int i = 0; i < m_custom.size(); ++i) {
        QToolButton* b = m_custom[i];
        b->setIcon(QIcon(settings->drawLayoutPreview(LibrarySettings::Custom, i, kFill, kLine)));
        const bool selectable = customSelectable(i);
        b->setEnabled(selectable);
        // The pane count is read for every entry but shown only when the entry is selectable;
        // otherwise the tooltip explains why the button is disabled.
        const int panes = settings->layout(LibrarySettings::Custom, i).paneCount;
        b->setToolTip(selectable ? QString::number(panes)
                                 : LangText(QStringLiteral("Paneron.This window cannot show this split")));
    }
}

void CSplitCustomDialog::slot_btnWndSwidch()
{
    QObject* s = sender();
    // indexOf gives -1 for a sender that is in neither list, which includes a null sender on a
    // direct call; that case falls through to the return below.
    int table = -1, index = int(m_normal.indexOf(static_cast<QToolButton*>(s)));
    if (index >= 0) {
        table = LibrarySettings::Normal;
    } else {
        index = int(m_custom.indexOf(static_cast<QToolButton*>(s)));
        if (index < 0)
            return;
        // The layout may have changed since the buttons were drawn (the editor runs in between).
        if (!customSelectable(index))
            return;
        table = LibrarySettings::Custom;
    }
    emit sig_btnWndSwidch(table, index);
    hide();
}

void CSplitCustomDialog::btnEditclicked()
{
    // Hidden before the modal exec so the pop-up does not stay open above the editor; edits show
    // on the next show through showEvent.
    hide();
    // Has no parent and lives on the stack, so it is destroyed when exec returns.
    CSegmentationDialog editor(nullptr);
    editor.exec();
}

void CSplitCustomDialog::mousePressEvent(QMouseEvent* event)
{
    // With this attribute, the press that closes the pop-up is not replayed to the widget under
    // it.
    setAttribute(Qt::WA_NoMouseReplay);
    QWidget::mousePressEvent(event);
}

void CSplitCustomDialog::focusOutEvent(QFocusEvent* event)
{
    QWidget::focusOutEvent(event);
    // Losing focus closes the pop-up, the same as a click elsewhere.
    hide();
}

void CSplitCustomDialog::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Takes focus so that a later focus change reaches focusOutEvent.
    setFocus();
    slot_setbtnCIcon();
}
