// The rules of the contest_ukrainian_dx plug-in.
#include "plugins/frame/RussianRules.h"

TContestRules& PluginRules()
{
  static TUkrainianDXRules rules;
  return rules;
}
