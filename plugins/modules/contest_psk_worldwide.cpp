// The rules of the contest_psk_worldwide plug-in.
#include "plugins/frame/RussianRules.h"

TContestRules& PluginRules()
{
  static TPskWorldwideRules rules;
  return rules;
}
