/*
 * Builds the channel-name editor's grid of places and its four buttons, then runs one read of a
 * device's names at a time. GetChannelName clears the block and disables everything; the answer
 * slot or the single-shot timer ends the wait, and a successful answer fills the block and shows
 * page 0. Paging and OK first store the visible page's texts into the block through SavePage, so
 * edits on both pages are kept, and OK then sends the whole block. m_waiting and m_filled guard
 * every step, so a late or foreign answer, or a click before the names arrive, changes nothing.
 */
#include "CChannelNameWidget.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QHideEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <cstring>

#include "CConfigureHandle.h"
#include "Utf8LengthValidator.h"

using namespace ChannelNameRules;

namespace {
constexpr int kRows = 8;
constexpr int kColumns = 2;
} // namespace

CChannelNameWidget::CChannelNameWidget(QWidget* parent) : CTitleDialog(parent, true)
{
    QWidget* central = addInnerForm(QSize(381, 393));
    auto* layout = new QVBoxLayout(central);
    layout->setObjectName(QStringLiteral("verticalLayout_2"));
    auto* grid = new QGridLayout;
    grid->setObjectName(QStringLiteral("gridLayout"));
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(6);
    for (int p = 0; p < kPlaces; ++p) {
        // Each place takes two grid columns (label and edit), so place p sits in row p / 2 at
        // column 0 or 2; place 5, for example, goes to row 2, column 2.
        const int row = p / kColumns, column = (p % kColumns) * 2;
        m_labels[p] = new QLabel(central);
        m_labels[p]->setObjectName(QStringLiteral("label_%1").arg(p + 1));
        m_labels[p]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        m_labels[p]->setMinimumWidth(24);
        m_edits[p] = new QLineEdit(central);
        m_edits[p]->setObjectName(QStringLiteral("lineEdit_%1").arg(p + 1));
        m_edits[p]->setMaxLength(kNameChars * 2); // characters are counted by FitName; a pair is two units
        // The validator refuses input beyond kNameBytes of UTF-8.
        m_edits[p]->setValidator(new CUtf8LengthValidator(kNameBytes, m_edits[p]));
        m_edits[p]->setMinimumHeight(24);
        // Characters beyond the limit are cut as they are typed or pasted.
        connect(m_edits[p], &QLineEdit::textEdited, this, [edit = m_edits[p]](const QString& text) {
            // The text is set only when FitName changed it, so an edit that already fits keeps its
            // cursor where it was.
            const QString fitted = FitName(text);
            if (fitted != text)
                edit->setText(fitted);
        });
        grid->addWidget(m_labels[p], row, column);
        grid->addWidget(m_edits[p], row, column + 1);
    }
    static_assert(kRows * kColumns == kPlaces, "eight rows of two places");
    layout->addLayout(grid);
    layout->addStretch(1);
    auto* buttons = new QHBoxLayout;
    buttons->setObjectName(QStringLiteral("horizontalLayout"));
    auto makeButton = [&](const char* name, const char* text) {
        auto* b = new QPushButton(central);
        b->setObjectName(QLatin1String(name));
        b->setText(QLatin1String(text)); // the form's fixed texts, not language keys
        // The one-character page buttons get 32 pixels of width, the word buttons 72.
        b->setMinimumSize(QSize(b->text().size() > 1 ? 72 : 32, 26));
        buttons->addWidget(b);
        return b;
    };
    m_btnPre = makeButton("m_btnPre", "<");
    m_btnNext = makeButton("m_btnNext", ">");
    buttons->addStretch(1);
    m_btnOK = makeButton("m_btnOK", "OK");
    m_btnCancel = makeButton("m_btnCancel", "Cancel");
    // Return in a name presses OK (when it is enabled), never a page button.
    for (QPushButton* b : {m_btnPre, m_btnNext, m_btnCancel})
        b->setAutoDefault(false);
    m_btnOK->setDefault(true);
    layout->addLayout(buttons);

    // A single shot gives one time-out per read; each GetChannelName starts it again.
    m_timer.setSingleShot(true);
    m_timer.setInterval(kAnswerWaitMs);
    connect(&m_timer, &QTimer::timeout, this, &CChannelNameWidget::OnTimeout);
    connect(m_btnOK, &QPushButton::clicked, this, &CChannelNameWidget::slot_onOkClick);
    connect(m_btnCancel, &QPushButton::clicked, this, &CChannelNameWidget::slot_onCancelClick);
    connect(m_btnPre, &QPushButton::clicked, this, &CChannelNameWidget::slot_onPrevious);
    connect(m_btnNext, &QPushButton::clicked, this, &CChannelNameWidget::slot_onNextPage);
    setTitle(QStringLiteral("Channel Name")); // a fixed text of the form, like its buttons
    ShowPage(0);
}

CChannelNameWidget::~CChannelNameWidget() = default;

void CChannelNameWidget::GetChannelName(int devId, int channelCount)
{
    m_devId = devId;
    m_channelCount = channelCount;
    m_filled = false;
    // Zeroing the block and clearing m_filled before the request means nothing read from the
    // previous device can be shown or sent while this read waits.
    std::memset(&m_block, 0, sizeof m_block);
    SetWaitingLook();
    // The flag and the timer are set before the request goes out, so an answer that arrives as
    // soon as it is sent already finds the editor waiting.
    m_waiting = true;
    m_timer.start();
    CConfigureHandle::GetInstance()->GetChannelName(devId);
}

void CChannelNameWidget::FillChannelNames(const VG_CHANNELNAME_CFG& block, int channelCount)
{
    m_channelCount = channelCount;
    m_block = block;
    m_filled = true;
    ShowPage(0);
}

void CChannelNameWidget::onGetChannelName(long devId, VG_CHANNELNAME_CFG cfg, int nResult)
{
    // Only the answer for the device being waited on counts; an answer after a time-out or a hide
    // finds m_waiting false.
    if (!m_waiting || devId != m_devId)
        return;
    // The wait ends before the signals, so a receiver that starts a new read from sig_exit or
    // sig_readFailed is not undone by this one.
    EndWait();
    emit sig_exit();
    // On failure the inputs stay disabled, and the block stays zeroed and unfilled.
    if (nResult == 0)
        FillChannelNames(cfg, m_channelCount);
    else
        emit sig_readFailed(m_devId);
}

void CChannelNameWidget::OnTimeout()
{
    // A time-out that was already queued when EndWait stopped the timer finds m_waiting false and
    // does nothing.
    if (!m_waiting)
        return;
    EndWait();
    emit sig_exit();
    emit sig_readFailed(m_devId);
}

void CChannelNameWidget::EndWait()
{
    m_waiting = false;
    m_timer.stop();
}

void CChannelNameWidget::SetWaitingLook()
{
    m_page = 0;
    for (int p = 0; p < kPlaces; ++p) {
        // While waiting, the labels show page 0's numbers, EntryOf(0, p) + 1, with empty, disabled
        // edits.
        m_labels[p]->setText(QString::number(EntryOf(0, p) + 1));
        m_edits[p]->clear();
        m_edits[p]->setEnabled(false);
    }
    // The page buttons are shown or hidden for the channel count asked for, but stay disabled
    // until the names arrive.
    const PageButtons buttons = ButtonsOf(m_channelCount, 0);
    m_btnPre->setVisible(buttons.visible);
    m_btnNext->setVisible(buttons.visible);
    m_btnPre->setEnabled(false);
    m_btnNext->setEnabled(false);
    m_btnOK->setEnabled(false);
}

void CChannelNameWidget::ShowPage(int page)
{
    m_page = page;
    for (int p = 0; p < kPlaces; ++p) {
        // Until a fill, a channel count of 0 goes to PlaceOf and ButtonsOf, and OK stays disabled.
        const Place place = PlaceOf(m_block, m_filled ? m_channelCount : 0, page, p);
        m_labels[p]->setText(QString::number(place.channel));
        m_edits[p]->setText(place.text);
        m_edits[p]->setEnabled(place.enabled);
    }
    const PageButtons buttons = ButtonsOf(m_filled ? m_channelCount : 0, page);
    m_btnPre->setVisible(buttons.visible);
    m_btnNext->setVisible(buttons.visible);
    m_btnPre->setEnabled(buttons.previous);
    m_btnNext->setEnabled(buttons.next);
    m_btnOK->setEnabled(m_filled);
}

QStringList CChannelNameWidget::PageTexts() const
{
    QStringList texts;
    // The texts of all places, in place order, whether enabled or not.
    for (QLineEdit* edit : m_edits)
        texts << edit->text();
    return texts;
}

void CChannelNameWidget::slot_onNextPage()
{
    // There are two pages: only page 0 has a next page and only page 1 a previous one.
    if (!m_filled || m_page != 0)
        return;
    SavePage(&m_block, m_channelCount, 0, PageTexts());
    ShowPage(1);
}

void CChannelNameWidget::slot_onPrevious()
{
    if (!m_filled || m_page != 1)
        return;
    SavePage(&m_block, m_channelCount, 1, PageTexts());
    ShowPage(0);
}

void CChannelNameWidget::slot_onOkClick()
{
    // Only names read from this device go back to it.
    if (m_waiting || !m_filled)
        return;
    // The visible page is stored first; the other page was stored when it was left.
    SavePage(&m_block, m_channelCount, m_page, PageTexts());
    CConfigureHandle::GetInstance()->SetChannelName(m_devId, m_block);
    accept();
}

void CChannelNameWidget::slot_onCancelClick()
{
    // reject hides the dialog, and hideEvent then ends any wait.
    reject();
}

void CChannelNameWidget::hideEvent(QHideEvent* event)
{
    // Ending the wait here covers every way of closing, so an answer after closing is ignored and
    // the timer cannot send sig_readFailed later.
    EndWait();
    CTitleDialog::hideEvent(event);
}
