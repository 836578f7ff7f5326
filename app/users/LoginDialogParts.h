#pragma once
// The pieces the first-run wizard and the password reset build their two pages from, so both look
// and name their widgets alike (the skins' style sheets and the tests know these names).
//
// GUI thread only. Every widget made here belongs to the parent given; nothing is kept.
#include <QString>

class QLabel;
class QLineEdit;
class QPushButton;
class QRect;
class QStackedWidget;
class QVBoxLayout;
class QWidget;

// The pages' stack in a title dialog's inner form: names the form's holder holderName, lets it take
// the whole content area (the pages lie at fixed places) and puts "stackedWidget" at (0, 0, 661, 362)
// with a 12-point font into central (CTitleDialog::addInnerForm's result).
QStackedWidget* AddPageStack(QWidget* central, const char* holderName);

// A push button with a translated text at a fixed place.
QPushButton* PageButton(QWidget* page, const char* name, const QRect& geometry, const char* key);

// The skin's information sign at a fixed place.
QLabel* InformationIcon(QWidget* page, const char* name, const QRect& geometry);

// A red 12-point message label, hidden until there is something to say. Its line is kept in the
// layout while it is hidden, so that showing it moves nothing.
QLabel* ErrorLabel(QWidget* parent, const QString& name);

// A fixed-place box on a page with a vertical layout without margins; returns the layout.
QVBoxLayout* PageBox(QWidget* page, const char* name, const QRect& geometry);

// Question i (0..2) of a questions page: a row with the caption "Login.Question n" (75 wide) and
// question, then a row with the caption "Login.Answer" and the answer line, which it returns
// ("lineAnswer" n; at most the bytes an enciphered answer can hold; lineMinHeight 0 for none).
// The question widget is named by the caller.
QLineEdit* AddQuestionRows(QVBoxLayout* layout, int i, QWidget* question, int lineMinHeight);
