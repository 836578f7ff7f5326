#include "CInformation.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTextBoundaryFinder>
#include <QVBoxLayout>
#include <functional>

#include "CAppContext.h"
#include "CInitLanguage.h"

namespace {

const QChar kBreakHere(0x200B); // a zero-width space: a place the label may break a line

// A run the label cannot break, with a break opportunity after each "_", "/", "-" and "." in it, and
// between any two letters or digits of a part still too wide (never next to a bracket or a mark, which
// must stay with its neighbour).
QString WithBreaksInRun(const QString& run, const std::function<bool(const QString&)>& wide)
{
    QStringList parts;
    QString part;
    for (const QChar c : run) {
        part += c;
        if (QStringLiteral("_/-.").contains(c)) {
            parts << part;
            part.clear();
        }
    }
    parts << part;
    for (QString& p : parts) {
        if (!wide(p))
            continue;
        QString chars;
        for (qsizetype i = 0; i < p.size(); ++i) {
            chars += p[i];
            // A surrogate half is neither, so a pair is never split.
            if (i + 1 < p.size() && p[i].isLetterOrNumber() && p[i + 1].isLetterOrNumber())
                chars += kBreakHere;
        }
        p = chars;
    }
    return parts.join(kBreakHere);
}

// The message as the label shows it. The label breaks a line only where the text's own line-breaking
// rules allow (after a blank, between two Chinese characters; never inside a file's name nor before a
// closing bracket), so a name that fits a line stays whole in either language. A run between two such
// places that is wider than the label (a file's name, a path, with the marks around it) gets breaks
// of its own (WithBreaksInRun), so that it wraps at the label's edge instead of being cut there.
QString WithBreaksInWideRuns(const QString& text, const QFontMetrics& metrics, int width)
{
    const auto wide = [&](const QString& part) { return metrics.horizontalAdvance(part.trimmed()) > width; };
    QString shown;
    QTextBoundaryFinder breaks(QTextBoundaryFinder::Line, text);
    qsizetype start = 0;
    for (qsizetype end = breaks.toNextBoundary(); end != -1; end = breaks.toNextBoundary()) {
        const QString run = text.mid(start, end - start);
        shown += wide(run) ? WithBreaksInRun(run, wide) : run;
        start = end;
    }
    return shown + text.mid(start);
}

} // namespace

CInformation::CInformation(QWidget* parent) : CTitleDialog(parent, true)
{
    // The form: its children sit at fixed places in the central widget.
    QWidget* central = addInnerForm(QSize(311, 131));
    central->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);

    m_text = new QLabel(central);
    m_text->setObjectName(QStringLiteral("labtext"));
    m_text->setGeometry(60, 20, 231, 81);
    m_text->setMinimumSize(0, 0);
    m_text->setMaximumWidth(300);
    m_text->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_text->setOpenExternalLinks(false);

    m_icon = new QLabel(central);
    m_icon->setObjectName(QStringLiteral("labpix"));
    m_icon->setGeometry(20, 40, 34, 30);
    m_icon->setFixedSize(34, 30);

    auto* row = m_buttonRow = new QWidget(central);
    row->setObjectName(QStringLiteral("layoutWidget"));
    row->setGeometry(0, 100, 311, 25);
    auto* rowLayout = new QHBoxLayout(row);
    rowLayout->setObjectName(QStringLiteral("horizontalLayout"));
    rowLayout->setContentsMargins(0, 0, 0, 0);
    rowLayout->addSpacerItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    m_ok = new QPushButton(row);
    m_ok->setObjectName(QStringLiteral("btnOk"));
    m_ok->setFixedSize(75, 23);
    rowLayout->addWidget(m_ok);
    m_cancel = new QPushButton(row);
    m_cancel->setObjectName(QStringLiteral("btnCancel"));
    m_cancel->setMinimumSize(75, 23);
    rowLayout->addWidget(m_cancel);

    setTitle(Translate("MyCtrl.Informasion"));
    m_text->setWordWrap(true);
    setIcon(Icon::Warning);
    m_ok->setText(Translate("MyCtrl.OK"));
    m_cancel->setText(Translate("MyCtrl.Cancel"));
    m_cancel->hide();

    connect(m_ok, &QPushButton::clicked, this, &CInformation::btnOk_click);
    connect(m_cancel, &QPushButton::clicked, this, &CInformation::btnCancel_click);
    resize(325, 169);
}

CInformation::~CInformation() = default;

void CInformation::setText(const QString& text)
{
    m_message = text;
    m_text->setText(text);
}

void CInformation::showEvent(QShowEvent* event)
{
    // The style sheet's font is in place by now: the label's height for its width is the one painted,
    // and the words too wide for it are the ones measured in that font.
    m_text->ensurePolished();
    m_text->setText(WithBreaksInWideRuns(m_message, m_text->fontMetrics(), m_text->width()));
    const int extra = m_growsToText ? m_text->heightForWidth(m_text->width()) - m_text->height() : 0;
    if (extra > 0) {
        m_text->resize(m_text->width(), m_text->height() + extra);
        m_buttonRow->move(m_buttonRow->x(), m_buttonRow->y() + extra);
        resize(width(), height() + extra);
    }
    CTitleDialog::showEvent(event);
}

void CInformation::showCancel(bool show)
{
    m_cancel->setVisible(show);
}

void CInformation::setIcon(Icon icon)
{
    m_iconKind = icon;
    // A missing picture leaves the label empty.
    const QPixmap picture(CAppContext::GetInstance()->strSkinPath +
                          (icon == Icon::Information ? QStringLiteral("/TabImages/Information.png")
                                                     : QStringLiteral("/Common/Warning_tip.png")));
    m_icon->clear();
    if (!picture.isNull())
        m_icon->setPixmap(picture.scaled(m_icon->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

void CInformation::btnOk_click()
{
    accept();
}

void CInformation::btnCancel_click()
{
    reject();
}

void ShowNotice(const QString& text)
{
    auto* notice = new CInformation;
    notice->setAttribute(Qt::WA_DeleteOnClose);
    notice->setModal(true);
    notice->setText(text);
    notice->show();
}
