// The rules of the contest_hungarian_dx plug-in.
#include "plugins/frame/NationalRules.h"

TContestRules& PluginRules()
{
  static THungarianDXRules rules;
  return rules;
}
