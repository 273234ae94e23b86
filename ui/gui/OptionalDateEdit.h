#pragma once
// A date box that can also be empty, as a log's date fields can: its
// lowest date stands for "no date" and shows blank. The data mapper reads
// and writes it through `optionalDate`, an invalid QDate meaning empty, so
// an empty field is never saved as the date the box happens to show.

#include <QDateEdit>

class TOptionalDateEdit : public QDateEdit {
  Q_OBJECT
  Q_PROPERTY(QDate optionalDate READ OptionalDate WRITE SetOptionalDate USER true)

public:
  explicit TOptionalDateEdit(QWidget* Parent = nullptr);

  QDate OptionalDate() const;
  void SetOptionalDate(const QDate& Date);
};
