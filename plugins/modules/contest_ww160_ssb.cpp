// The rules of the contest_ww160_ssb plug-in.
#include "plugins/frame/WWRules.h"

TContestRules& PluginRules()
{
  static TWW160Rules rules(QStringLiteral("CQ WW 160m (SSB)"), QStringLiteral("SSB"));
  return rules;
}
