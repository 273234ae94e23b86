#pragma once
// Holds the read of the rest of a view's keys (TLogRows::RestOfKeysGate)
// until Release, so that a test sees a view whose middle is not read yet.
// Releases when it goes out of scope too: a failed check then never leaves
// the rows' Close waiting for the reading thread forever.

#include "logstore/LogRows.h"

#include <future>

class TLogRowsHold {
public:
  explicit TLogRowsHold(TLogRows& Rows) : FRows(Rows) { FRows.RestOfKeysGate = FRelease.get_future().share(); }
  ~TLogRowsHold()
  {
    Release();
    FRows.RestOfKeysGate = {};
  }
  TLogRowsHold(const TLogRowsHold&) = delete;
  TLogRowsHold& operator=(const TLogRowsHold&) = delete;

  void Release()
  {
    if (!FReleased) {
      FReleased = true;
      FRelease.set_value();
    }
  }

private:
  TLogRows& FRows;
  std::promise<void> FRelease;
  bool FReleased = false;
};
