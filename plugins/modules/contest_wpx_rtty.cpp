// The rules of the contest_wpx_rtty plug-in.
#include "plugins/frame/WPXRules.h"

TContestRules& PluginRules()
{
  static TWPXRttyRules rules;
  return rules;
}
