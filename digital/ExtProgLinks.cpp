/*
 * Picks the link class for a program kind, makes the link and hands it over as the one active
 * link. StartExtProgLink refuses while a link is active or no main settings are loaded, then
 * branches by kind; except for fldigi, which has its own start, RunAndStart finishes the job. The
 * settings functions let a link's Start read its program's section and pass the values to the base
 * Start.
 */
#include "digital/ExtProgLinks.h"

#include "Utils/IniFile.h"
#include "Utils/ProgramSettings.h"
#include "digital/DM780Unit.h"
#include "digital/DXSoftUnit.h"
#include "digital/FldigiUnit.h"
#include "digital/MixWUnit.h"
#include "digital/WSJTUnit.h"

#include <memory>

namespace {

// TrueTTY, CwType and CwGet are never started by the log, so their run is
// not looked at.
template <class TLink>
bool RunAndStart(std::unique_ptr<TLink> Link, bool NeedsRun)
{
  // RunExtProg is called in either case; NeedsRun only decides whether its failure ends the start,
  // and then Link is destroyed on return.
  if (!Link->RunExtProg(*MainIniFile()) && NeedsRun) {
    return false;
  }
  Link->Start();
  // Ownership leaves the unique_ptr here, after Start has run.
  SetActiveExtProg(Link.release());
  return true;
}

}  // namespace

bool StartExtProgLink(qint8 Kind, TDigitalLinks& Links)
{
  if (ActiveExtProg() != nullptr || MainIniFile() == nullptr) {
    return false;
  }
  // The range test needs the kinds from epWSJT to epMSHV to stay consecutive.
  if (Kind >= epWSJT && Kind <= epMSHV) {
    auto link = std::make_unique<TWSJT_ExtProg>(Kind, Links);
    link->BeforeRunExtProg();
    return RunAndStart(std::move(link), true);
  }
  if (IsDXSoftKind(Kind)) {
    return DXSoftServerInstalled(Kind) && RunAndStart(MakeDXSoftLink(Kind, Links), false);
  }
  if (Kind == epFldigi) {
    return StartFldigiLink(Links);
  }
  if (Kind == epDM780) {
    return RunAndStart(std::make_unique<TDM780_ExtProg>(Links), true);
  }
  if (Kind == epMixW) {
    return RunAndStart(std::make_unique<TMixW_ExtProg>(Links), true);
  }
  return false;
}

const TQZIniFile& ExtProgMainSettings()
{
  // Static, so the reference returned stays valid after the call.
  static const TQZIniFile noSettings{QString()};
  return MainIniFile() != nullptr ? *MainIniFile() : noSettings;
}

TExtProgSettings ReadExtProgSettings(const QString& Section)
{
  const TQZIniFile& main = ExtProgMainSettings();
  auto text = [&](const char* Key, const QString& Default) {
    return main.ReadString(Section, QLatin1String(Key), Default);
  };
  TExtProgSettings settings;
  settings.UseMode = main.ReadBool(Section, QStringLiteral("UseMode"), true);
  settings.RadioMode = text("RadioMode", QStringLiteral("Not change"));
  settings.CustomCATCommand = text("CustomCATCommand", QString());
  settings.BeforeOpenCATCommand = text("BeforeOpenCATCommand", QString());
  settings.AfterCloseCATCommand = text("AfterCloseCATCommand", QString());
  settings.ViewName = text("ViewName", QString());
  return settings;
}

void StartExtProgData(TExtProgData& Link, const TExtProgSettings& Settings, bool UseFreqFromExtProg)
{
  Link.Start(Settings.UseMode, Settings.RadioMode, Settings.CustomCATCommand, Settings.BeforeOpenCATCommand,
             Settings.AfterCloseCATCommand, UseFreqFromExtProg, Settings.ViewName);
}
