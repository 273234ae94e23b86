// The rules of the contest_ww_rtty plug-in.
#include "plugins/frame/WWRules.h"

TContestRules& PluginRules()
{
  static TWWRttyRules rules;
  return rules;
}
