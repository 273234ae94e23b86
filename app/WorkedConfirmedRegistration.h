#pragma once
// Wires the worked/confirmed window, its frames and the DXCC hint into
// Zelqo3: the frames read the open log file, the active call's key values,
// band and mode; the active call starts and stops the statistics. Zelqo3
// calls it once before the main block.

#include "spots/DXCCHint.h"

class TDXCCHintForm;

void RegisterWorkedConfirmedWindows();

// The one worked/confirmed hint of the spot grids, for the program's run.
class TProgramDXCCHint final : public TDXCCHint {
public:
  void ShowDXCCHint(QWidget* Owner, const QRect& CellRect, const QString& Text, bool TextIsKey) override;
  void CloseDXCCHint() override;

private:
  static TDXCCHintForm& Form();
};
// Opens the state and county window and shows the entry's call in it.
void ShowStateCountyStatistic();
// The open state and county window recalculates its statistic.
void RecalcStateCountyStatistic();
