#pragma once
// The DX information windows (Club Log search, 425 DX News search and
// calendar, announced operations, QSL-manager look-ups): their classes, the
// program's side they use, and their part in the internet look-up timer.

void RegisterDXInfoWindows();
