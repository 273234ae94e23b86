#pragma once
// Settings of check lists and combo boxes: the settings store's reads and
// writes that act on widgets (a QListWidget with checkable items stands for a
// check-list box). Main thread only, like the widgets.

#include <QChar>
#include <QString>

class QComboBox;
class QListWidget;
class TQZIniFile;

// Writes the texts of the checked items as a list; returns their number.
int WriteCheckListBox(TQZIniFile& Ini, const QString& Section, const QString& Ident, const QListWidget* CheckList);
// Checks the item of each stored text (compared without regard to case);
// other items stay as they are. Returns the number of stored texts.
int ReadCheckListBox(const TQZIniFile& Ini, const QString& Section, const QString& Ident, QListWidget* CheckList);
// For a list of numbers written with SourceDecimalSeparator: the first such
// character of each stored text becomes the locale separator, and the first
// item with exactly that text is checked.
void ReadFloatCheckListBox(const TQZIniFile& Ini, const QString& Section, const QString& Ident, QListWidget* CheckList,
                           QChar SourceDecimalSeparator);
// Reads the string (Default when missing) and returns it. A box that can't be
// edited selects the item with that text (without regard to case), or the
// first item when none has it and FirstIfNotFound; an editable box takes the
// text.
QString ReadComboBox(const TQZIniFile& Ini, const QString& Section, const QString& Ident, const QString& Default,
                     QComboBox* ComboBox, bool FirstIfNotFound);
