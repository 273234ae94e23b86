// The rules of the contest_spanish_rtty plug-in.
#include "plugins/frame/NationalRules.h"

TContestRules& PluginRules()
{
  static TSpanishRttyRules rules;
  return rules;
}
