// The rules of the contest_netherlands plug-in.
#include "plugins/frame/NationalRules.h"

TContestRules& PluginRules()
{
  static TNetherlandsRules rules;
  return rules;
}
