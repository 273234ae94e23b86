#pragma once
// The main window's start of the links to WSJT-X, JTDX, MSHV, TrueTTY,
// CwType, CwGet, fldigi, DM780 and MixW: the link is made with the
// program's TDigitalLinks, its program started or adopted where the log
// starts it, armed, and it becomes the active link. Main thread.

#include <QString>

class TDigitalLinks;
class TExtProgData;
class TQZIniFile;

// False (after telling the operator why, where there is something to tell)
// when no link was started: another link runs, no main settings are loaded,
// the kind is not one of these, the program's automation server is missing
// or its program did not start.
bool StartExtProgLink(qint8 Kind, TDigitalLinks& Links);

// The main settings; an empty store while none is loaded.
const TQZIniFile& ExtProgMainSettings();

// What most links read from their program's section of the main settings.
struct TExtProgSettings {
  bool UseMode = true;
  QString RadioMode;
  QString CustomCATCommand;
  QString BeforeOpenCATCommand;
  QString AfterCloseCATCommand;
  QString ViewName;
};
TExtProgSettings ReadExtProgSettings(const QString& Section);
// The base Start of Link with Settings.
void StartExtProgData(TExtProgData& Link, const TExtProgSettings& Settings, bool UseFreqFromExtProg);
