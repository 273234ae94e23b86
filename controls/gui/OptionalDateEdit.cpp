/*
 * Maps an invalid QDate to the minimum date and back, so "no date" passes through the ordinary
 * QDateEdit value.
 */
#include "controls/gui/OptionalDateEdit.h"

TOptionalDateEdit::TOptionalDateEdit(QWidget* Parent) : QDateEdit(Parent)
{
  setMinimumDate(QDate(1900, 1, 1));
  // A space, because Qt ignores an empty special text.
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

void TOptionalDateEdit::SetLogDateFormat(QString Format)
{
  // Qt wants lower-case day and year letters: "DD-MM-YY" becomes "dd-MM-yy".
  setDisplayFormat(
      Format.replace(QLatin1String("DD"), QLatin1String("dd")).replace(QLatin1String("YY"), QLatin1String("yy")));
}
