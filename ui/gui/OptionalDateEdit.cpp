/*
 * Shows and reads the lowest date of a date box as no date.
 */
#include "ui/gui/OptionalDateEdit.h"

TOptionalDateEdit::TOptionalDateEdit(QWidget* Parent) : QDateEdit(Parent)
{
  // A space, because Qt takes an empty text as no special value.
  setSpecialValueText(QStringLiteral(" "));
}

QDate TOptionalDateEdit::OptionalDate() const
{
  return date() == minimumDate() ? QDate() : date();
}

void TOptionalDateEdit::SetOptionalDate(const QDate& Date)
{
  setDate(Date.isValid() ? Date : minimumDate());
}
