// The rules of the contest_bulgarian_dx plug-in.
#include "plugins/frame/NationalRules.h"

TContestRules& PluginRules()
{
  static TBulgarianDXRules rules;
  return rules;
}
