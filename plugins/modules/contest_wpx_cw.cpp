// The rules of the contest_wpx_cw plug-in.
#include "plugins/frame/WPXRules.h"

TContestRules& PluginRules()
{
  static TWPXRules rules(QStringLiteral("CQ WPX CW"), QStringLiteral("CW"));
  return rules;
}
