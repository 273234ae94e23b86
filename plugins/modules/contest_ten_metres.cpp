// The rules of the contest_ten_metres plug-in.
#include "plugins/frame/ARRLRules.h"

TContestRules& PluginRules()
{
  static TArrlTenRules rules;
  return rules;
}
