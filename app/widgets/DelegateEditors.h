#pragma once
// Pieces shared by the kit's item delegates. GUI thread only.
class QComboBox;
class QString;
class QWidget;

// A combo box whose drop-down entries are at least 24 pixels high: every entry added with
// AddTallEntry carries an invisible 1 x 24 icon.
QComboBox* NewTallComboBox(QWidget* parent);
void AddTallEntry(QComboBox* box, const QString& text);
void AddTallEntry(QComboBox* box, const QString& text, int data);
// Makes the entry whose text equals text exactly current; none matching leaves no current entry.
void SelectEntryByText(QComboBox* box, const QString& text);
