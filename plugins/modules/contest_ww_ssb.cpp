// The rules of the contest_ww_ssb plug-in.
#include "plugins/frame/WWRules.h"

TContestRules& PluginRules()
{
  static TWWZoneRules rules(QStringLiteral("CQ WW (SSB)"), QStringLiteral("SSB"));
  return rules;
}
