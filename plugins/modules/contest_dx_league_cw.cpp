// The rules of the contest_dx_league_cw plug-in.
#include "plugins/frame/ARRLRules.h"

TContestRules& PluginRules()
{
  static TArrlDXRules rules(QStringLiteral("ARRL DX Contest (CW)"), QStringLiteral("CW"));
  return rules;
}
