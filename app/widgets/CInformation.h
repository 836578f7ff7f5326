#pragma once
// The program's one message box on the dialog base: an icon (a warning, or the information sign for a
// result that went as asked), a word-wrapped message, OK, and
// a Cancel button that callers show when they ask a question. Run it with exec(): 1 after OK, 0 after
// Cancel, the close button, Escape or any other close. GUI thread only.
#include "CTitleDialog.h"

class QLabel;
class QPushButton;

class CInformation : public CTitleDialog {
    Q_OBJECT
public:
    explicit CInformation(QWidget* parent = nullptr);
    ~CInformation() override;

    // The message, already translated; it wraps inside a 231 x 81 label and the box does not grow
    // (what does not fit is cut), unless growing was asked for. Lines break where the language allows
    // (a file's name in a sentence of either language stays whole on a line where it fits); a name
    // wider than the label wraps too, after its "_", "/", "-" or "." where it can: the label shows it
    // with zero-width spaces there once the box is shown.
    void setText(const QString& text);
    // The message as set.
    QString text() const { return m_message; }
    // For a message whose length the caller cannot bound (a list of what a repair reset): when the
    // box is shown, a message longer than the label holds grows the label and the box downwards, so
    // that none of it is cut. Off after construction.
    void setGrowsToText(bool grows) { m_growsToText = grows; }
    // Makes Cancel visible (hidden after construction); callers that ask a question call it before
    // exec().
    void showCancel(bool show = true);

    // The box's icon: the warning sign (after construction) for a failure, a refusal or a question;
    // the information sign of the skin for a result that went as asked (a file exported, a list
    // imported).
    enum class Icon { Warning, Information };
    void setIcon(Icon icon);
    Icon icon() const { return m_iconKind; }

public slots:
    void btnOk_click();
    void btnCancel_click();

protected:
    void showEvent(QShowEvent* event) override;

private:
    QString m_message; // as set, without the breaks the label shows
    QLabel* m_text = nullptr;
    QLabel* m_icon = nullptr;
    QWidget* m_buttonRow = nullptr;
    bool m_growsToText = false;
    QPushButton* m_ok = nullptr;
    QPushButton* m_cancel = nullptr;
    Icon m_iconKind = Icon::Warning;
};

// Shows text (already translated) in a modal message box without parent and returns at once; the box
// deletes itself when it is closed. For notices nobody waits for.
void ShowNotice(const QString& text);
