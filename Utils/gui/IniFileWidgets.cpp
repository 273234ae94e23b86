#include "Utils/gui/IniFileWidgets.h"

#include "Utils/IniFile.h"

#include <QComboBox>
#include <QListWidget>
#include <QLocale>

namespace {

// The first item whose text equals Text under Sensitivity; null when none.
QListWidgetItem* FindItem(QListWidget* CheckList, const QString& Text, Qt::CaseSensitivity Sensitivity)
{
  for (int row = 0; row < CheckList->count(); ++row) {
    QListWidgetItem* item = CheckList->item(row);
    if (item->text().compare(Text, Sensitivity) == 0) {
      return item;
    }
  }
  return nullptr;
}

}  // namespace

int WriteCheckListBox(TQZIniFile& Ini, const QString& Section, const QString& Ident, const QListWidget* CheckList)
{
  QStringList checked;
  for (int row = 0; row < CheckList->count(); ++row) {
    const QListWidgetItem* item = CheckList->item(row);
    if (item->checkState() == Qt::Checked) {
      checked.append(item->text());
    }
  }
  Ini.WriteList(Section, Ident, checked);
  return static_cast<int>(checked.size());
}

int ReadCheckListBox(const TQZIniFile& Ini, const QString& Section, const QString& Ident, QListWidget* CheckList)
{
  QStringList stored;
  Ini.ReadClearList(Section, Ident, stored);
  for (const QString& text : stored) {
    if (QListWidgetItem* item = FindItem(CheckList, text, Qt::CaseInsensitive)) {
      item->setCheckState(Qt::Checked);
    }
  }
  return static_cast<int>(stored.size());
}

void ReadFloatCheckListBox(const TQZIniFile& Ini, const QString& Section, const QString& Ident, QListWidget* CheckList,
                           QChar SourceDecimalSeparator)
{
  QStringList stored;
  Ini.ReadClearList(Section, Ident, stored);
  const QString localSeparator = QLocale().decimalPoint();
  for (QString text : stored) {
    const qsizetype separator = text.indexOf(SourceDecimalSeparator);
    if (separator >= 0) {
      text.replace(separator, 1, localSeparator);
    }
    if (QListWidgetItem* item = FindItem(CheckList, text, Qt::CaseSensitive)) {
      item->setCheckState(Qt::Checked);
    }
  }
}

QString ReadComboBox(const TQZIniFile& Ini, const QString& Section, const QString& Ident, const QString& Default,
                     QComboBox* ComboBox, bool FirstIfNotFound)
{
  const QString text = Ini.ReadString(Section, Ident, Default);
  if (ComboBox->isEditable()) {
    ComboBox->setEditText(text);
    return text;
  }
  int index = ComboBox->findText(text, Qt::MatchFixedString);
  if (index < 0 && FirstIfNotFound && ComboBox->count() > 0) {
    index = 0;
  }
  ComboBox->setCurrentIndex(index);
  return text;
}
