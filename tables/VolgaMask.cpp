#include "tables/VolgaMask.h"

#include "tables/TableErrors.h"

namespace {
constexpr int KMaxRuns = 30;
}

TVolgaMask::TVolgaMask(const QString& MaskValue)
{
  bool PendingRun = false;
  int Runs = 0;
  auto Append = [&](TItem Item, int Position) {
    Item.Run = PendingRun;
    if (Item.Run && ++Runs > KMaxRuns) {
      throw EVolgaError(QStringLiteral("'%1' is an invalid mask at (%2)").arg(MaskValue).arg(Position));
    }
    PendingRun = false;
    FMask.push_back(Item);
  };
  for (int I = 0; I < MaskValue.size(); ++I) {
    const QChar C = MaskValue[I];
    if (C == QLatin1Char('%') || C == QLatin1Char('*')) {
      PendingRun = true;
    } else if (C == QLatin1Char('?') || C == QLatin1Char('_')) {
      // One character right after a run adds nothing the run does not match.
      if (!PendingRun) {
        TItem Item;
        Item.Any = true;
        Append(Item, I + 1);
      }
    } else {
      TItem Item;
      Item.Char = C.toUpper();
      Append(Item, I + 1);
    }
  }
  TItem Final;
  Final.End = true;
  Append(Final, int(MaskValue.size()));
}

// Items match left to right. A run item skips to the next occurrence of its
// character and leaves a retry point one character further on. Only the most
// recent retry point is ever needed: a later run can absorb anything an
// earlier one could, so keeping one point gives the same answer as keeping
// them all, in time linear in text times mask instead of exponential.
bool TVolgaMask::Matches(const QString& AText) const
{
  const QString Text = AText.toUpper();
  const int Length = int(Text.size());
  size_t RetryItem = 0;
  int RetryPos = -1;
  size_t ItemIndex = 0;
  int Pos = 0;
  while (true) {
    const TItem& Item = FMask[ItemIndex];
    if (Item.Run && Item.End) {
      Pos = Length;
    } else if (Item.Run) {
      while (Pos < Length && Text[Pos] != Item.Char) {
        ++Pos;
      }
      if (Pos < Length) {
        RetryItem = ItemIndex;
        RetryPos = Pos + 1;
      }
    }
    bool Ok = false;
    if (Item.End) {
      Ok = Pos == Length;
    } else if (Item.Any) {
      Ok = Pos < Length;
    } else {
      Ok = Pos < Length && Text[Pos] == Item.Char;
    }
    if (Ok && Item.End) {
      return true;
    }
    if (Ok) {
      ++Pos;
      ++ItemIndex;
      continue;
    }
    if (RetryPos < 0) {
      return false;
    }
    ItemIndex = RetryItem;
    Pos = RetryPos;
    RetryPos = -1;
  }
}
