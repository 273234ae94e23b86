// The rules of the contest_wpx_ssb plug-in.
#include "plugins/frame/WPXRules.h"

TContestRules& PluginRules()
{
  static TWPXRules rules(QStringLiteral("CQ WPX SSB"), QStringLiteral("SSB"));
  return rules;
}
