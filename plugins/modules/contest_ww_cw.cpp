// The rules of the contest_ww_cw plug-in.
#include "plugins/frame/WWRules.h"

TContestRules& PluginRules()
{
  static TWWZoneRules rules(QStringLiteral("CQ WW (CW)"), QStringLiteral("CW"));
  return rules;
}
