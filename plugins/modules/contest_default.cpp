// The rules of the contest_default plug-in.
#include "plugins/frame/DefaultRules.h"

TContestRules& PluginRules()
{
  static TDefaultRules rules;
  return rules;
}
