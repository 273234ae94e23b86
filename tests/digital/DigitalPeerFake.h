#pragma once
// The program above the decoder links as the tests give it.

#include "digital/DigitalLinks.h"

#include <QHash>

// The program above the links: a log and its save, and a QSO entry window
// that is closed until a test opens it, with the fields it shows and their
// text.
class TFakeDigitalPeer : public TDigitalLinksPeer {
public:
  TLogDataModule* LogModule() const override { return Module; }
  TQSOSave* QSOSave() const override { return Save; }
  bool QSOEntryOpen() const override { return EntryOpen; }
  QStringList VisibleLogFields() const override { return VisibleFields; }
  QString EntryFieldText(const QString& FieldName) const override { return Entry.value(FieldName); }

  TLogDataModule* Module = nullptr;
  TQSOSave* Save = nullptr;
  bool EntryOpen = false;
  QStringList VisibleFields;
  QHash<QString, QString> Entry;
};
