// The rules of the contest_hf_championship plug-in.
#include "plugins/frame/NationalRules.h"

TContestRules& PluginRules()
{
  static THFChampionshipRules rules;
  return rules;
}
