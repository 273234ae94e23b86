// The rules of the contest_dx_league_ssb plug-in.
#include "plugins/frame/ARRLRules.h"

TContestRules& PluginRules()
{
  static TArrlDXRules rules(QStringLiteral("ARRL DX Contest (SSB)"), QStringLiteral("SSB"));
  return rules;
}
