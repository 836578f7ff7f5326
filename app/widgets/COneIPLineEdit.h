#pragma once
// One octet field of CIPLineEdit: a frameless, centred line edit of at most three characters whose
// validator accepts 0 to 255 (and the two-digit forms 00 to 09). Owned by its CIPLineEdit, which
// filters its focus and key events.
#include <QLineEdit>

class COneIPLineEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit COneIPLineEdit(QWidget* parent = nullptr);

    // The line edit's own focus-in handling (cursor, blinking), for the owner's event filter, which
    // consumes the event and then selects the text.
    void BaseFocusIn(QFocusEvent* event) { QLineEdit::focusInEvent(event); }
};
