// The rules of the contest_ww160_cw plug-in.
#include "plugins/frame/WWRules.h"

TContestRules& PluginRules()
{
  static TWW160Rules rules(QStringLiteral("CQ WW 160m (CW)"), QStringLiteral("CW"));
  return rules;
}
