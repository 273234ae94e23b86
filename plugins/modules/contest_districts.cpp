// The rules of the contest_districts plug-in.
#include "plugins/frame/RussianRules.h"

TContestRules& PluginRules()
{
  static TDistrictsRules rules;
  return rules;
}
