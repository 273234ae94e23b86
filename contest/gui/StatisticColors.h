#pragma once
// The program-wide statistics colours of the view settings (section
// "StatisticForm", $BBGGRR values): confirmed red, sent and worked green,
// not worked white by default. Main thread.

#include "contest/AwardCrosstab.h"

#include <QColor>

QColor StatisticColor(TCfmWkdType Type);
