// The rules of the contest_russian_dx plug-in.
#include "plugins/frame/RussianRules.h"

TContestRules& PluginRules()
{
  static TRussianDXRules rules;
  return rules;
}
