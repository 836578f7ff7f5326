#pragma once
// What the first-run wizard (CInitialization) and the password reset (CForgotpwd) share: a
// translucent title dialog whose inner form holds a stack of two pages, the new-password page
// "page" (index 0) and the questions page "page_2" (index 1), the new-password block with its
// strength meter, the three answer lines, and Next and Cancel. The subclass builds the pages'
// contents, picks the page shown first and gives Next its meaning; Cancel and Escape (wherever the
// focus is) reject.
//
// GUI thread only; both dialogs run before the main window exists.
#include "CTitleDialog.h"
#include "NewPasswordFields.h"

#include <memory>

class QLineEdit;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;

class CPasswordPagesDialog : public CTitleDialog {
    Q_OBJECT
public:
    ~CPasswordPagesDialog() override;

    // The current strength grade of the new password (0..4).
    int grade() const { return m_fields->Grade(); }

public slots:
    // Closes the dialog rejected, nothing changed.
    void butCancel_click();
    // The strength meter follows the password line.
    void GradeChanged(const QString& text);

protected:
    // Makes the two empty pages in a form of formSize whose holder is named holderName.
    CPasswordPagesDialog(QWidget* parent, const QSize& formSize, const char* holderName);
    // Builds the new-password block into layout (NewPasswordFields) and lets the meter follow it.
    void BuildPasswordFields(QVBoxLayout* layout, int lineMinHeight);

    QStackedWidget* m_stack = nullptr;
    QWidget* m_passwordPage = nullptr;
    QWidget* m_questionPage = nullptr;
    std::unique_ptr<NewPasswordFields> m_fields;
    QLineEdit* m_answers[3] = {};
    QPushButton* m_next = nullptr;
    QPushButton* m_cancel = nullptr;
};
