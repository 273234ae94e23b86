#pragma once
// A date box that can also be empty, as a log's date fields can: its
// lowest date (1900-01-01) stands for "no date" and shows blank. Data
// mappers read and write it through `optionalDate`, an invalid QDate meaning
// empty, so passing over an empty field or saving never writes a date the
// record did not have.

#include <QDateEdit>

class TOptionalDateEdit : public QDateEdit {
  Q_OBJECT
  Q_PROPERTY(QDate optionalDate READ OptionalDate WRITE SetOptionalDate USER true)

public:
  explicit TOptionalDateEdit(QWidget* Parent = nullptr);

  QDate OptionalDate() const;
  void SetOptionalDate(const QDate& Date);
  // Shows dates in a log's date edit format ("DD-MM-YY").
  void SetLogDateFormat(QString Format);
};
