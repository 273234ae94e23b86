#pragma once
// An import's error file as a test reads it: every entry appended to a text
// the test holds.

#include "logstore/ImportMerge.h"

#include <QByteArray>

class TCollectedImportEntries final : public TImportFileSink {
public:
  explicit TCollectedImportEntries(QByteArray& Into) : FInto(Into) {}
  void Write(const QByteArray& Entry) override { FInto += Entry; }

private:
  QByteArray& FInto;
};
