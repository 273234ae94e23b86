#pragma once
// The set-up pages of the outside decoder programs: which settings each
// program's page offers, and the page's values in the program's section of
// the main settings. Only the values a page offers are read and written, so
// a page never disturbs a key it does not show. A program's "AutoStart"
// lives in a view's settings: the view the page names, or the current one.
// Main thread.

#include <QString>
#include <QStringList>

#include <vector>

class TQZIniFile;

struct TExtProgPageLayout {
  QString Program;      // the choice's name ("WSJT", "JTDX", ...), also the section
  QString FrameName;    // "WSJTSetupFrame"
  QString TabCaption;   // the page's tab
  QString ModeCaption;  // "Mode from WSJT"
  QString FreqCaption;  // "Freq from WSJT"; empty: no frequency option
  QString FileFilter;   // empty: no program location
  QString DefaultFile;
  bool HasCATCommands = true;     // before-open and after-close radio commands
  bool HasProgramOptions = true;  // auto close, stay on top, already running
  bool HasUdp = false;
  bool HasMulticast = false;
  bool HasRebroadcast = false;
  int DefaultPort = 0;
};

// In page order.
const std::vector<TExtProgPageLayout>& ExtProgPageLayouts();
// The page of Program; the first page for an unknown name.
int ExtProgPageIndex(const QString& Program);

// "Not change", "USB", "LSB", "DIGI_U", "DUGI_L", "BANDMAP", "CUSTOM".
const QStringList& ExtProgRadioModes();
inline const QString ExtProgCustomRadioMode = QStringLiteral("CUSTOM");
// The first entry of every page's view list.
inline const QString DefaultViewItem = QStringLiteral("<Default view>");

struct TExtProgPageData {
  QString ExePath, ExeParam;
  bool UseMode = true, UseFreq = false;
  QString ViewName;  // empty: the current view
  bool AutoClose = false, StayOnTop = false, CheckAlreadyRun = true;
  QString RadioMode = QStringLiteral("Not change");
  QString CustomCATCommand, BeforeOpenCATCommand, AfterCloseCATCommand;
  int Interface = 0;  // 0 any address, 1 local host, 2 the computer's first IPv4 address
  int Port = 0;
  bool MulticastUDP = false;
  QString MulticastUDPIP = QStringLiteral("224.0.0.1");
  bool RebroadcastUDP = false;
  QString RebroadcastUDPIP = QStringLiteral("127.0.0.1");
  int RebroadcastUDPPort = 2238;
};

TExtProgPageData ReadExtProgPage(const TQZIniFile& MainIni, const TExtProgPageLayout& Layout);
void WriteExtProgPage(TQZIniFile& MainIni, const TExtProgPageLayout& Layout, const TExtProgPageData& Data);

// The settings file that keeps the auto-start flag for ViewName: the named
// view template's, or CurrentViewFile for an empty name or DefaultViewItem.
QString AutoStartViewFile(const QString& ViewName, const QString& CurrentViewFile);

// Which radio serves the programs: 0 both, 1 radio 1, 2 radio 2.
int ReadExtProgRadio(const TQZIniFile& MainIni);
void WriteExtProgRadio(TQZIniFile& MainIni, int Radio);
