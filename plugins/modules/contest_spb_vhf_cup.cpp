// The rules of the contest_spb_vhf_cup plug-in.
#include "plugins/frame/VHFRules.h"

TContestRules& PluginRules()
{
  static TVHFCupRules rules;
  return rules;
}
