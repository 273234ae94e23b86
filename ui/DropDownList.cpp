#include "ui/DropDownList.h"

int DropDownListTop(const QRect& FieldRect, int Height, int ScreenHeight, const TTaskBarPlace& TaskBar)
{
  // The field's bottom edge is the first line below it.
  const int fieldBottom = FieldRect.top() + FieldRect.height();
  const bool taskBarAtBottom = TaskBar.Found && TaskBar.Top > ScreenHeight / 2;
  if (taskBarAtBottom && ScreenHeight - TaskBar.Height < Height + fieldBottom) {
    return FieldRect.top() - Height;
  }
  if (taskBarAtBottom || ScreenHeight >= Height + fieldBottom) {
    return fieldBottom;
  }
  return FieldRect.top() - Height;
}

int DropDownListInitialIndex(const QStringList& Items, const QString& CurrentText)
{
  if (Items.isEmpty()) {
    return -1;
  }
  for (qsizetype i = 0; i < Items.size(); ++i) {
    if (Items.at(i).compare(CurrentText, Qt::CaseInsensitive) == 0) {
      return static_cast<int>(i);
    }
  }
  return 0;
}

QString DropDownListResult(bool Ok, const QStringList& Items, int SelectedIndex, const QString& CurrentText)
{
  if (!Ok || SelectedIndex < 0 || SelectedIndex >= Items.size()) {
    return CurrentText;
  }
  return Items.at(SelectedIndex);
}
