#pragma once
// Wires the worked/confirmed window, its frames and the DXCC hint into
// Zelqo3: the frames read the open log file, the active call's key values,
// band and mode; the active call starts and stops the statistics; the spot
// grids show the hint. Zelqo3 calls it once before the main block.

void RegisterWorkedConfirmedWindows();
// Opens the state and county window and shows the entry's call in it.
void ShowStateCountyStatistic();
// The open state and county window recalculates its statistic.
void RecalcStateCountyStatistic();
