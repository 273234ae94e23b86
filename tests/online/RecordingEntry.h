#pragma once
// A QSO entry showing Call, as the callbook copies see one: the fields it
// was given and their order.

#include "online/CallbookLookup.h"
#include "refdata/CallSignHelpers.h"

#include <QList>

#include <map>

class TRecordingEntry : public TNoCallbookEntry {
public:
  bool EntryCall(QString& EntryCall, bool& Portable) override
  {
    EntryCall = Call;
    Portable = IsPortableCall(Call);
    return true;
  }
  void SetEntryField(int Field, const QString& Value, bool OnlyIfEmpty) override
  {
    if (!OnlyIfEmpty || Fields[Field].isEmpty()) {
      Fields[Field] = Value;
      Order << Field;
    }
  }

  QString Call;
  std::map<int, QString> Fields;
  QList<int> Order;
};
