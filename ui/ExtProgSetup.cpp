#include "ui/ExtProgSetup.h"

#include "Utils/IniFile.h"
#include "ui/ViewTemplates.h"

namespace {

// A page of a program that brings its own location and UDP link (the
// WSJT-X family): only the captions, the file and the port differ.
TExtProgPageLayout UdpPage(const QString& Program, const QString& Tab, const QString& Filter, const QString& File)
{
  TExtProgPageLayout page;
  page.Program = Program;
  page.FrameName = Program + QStringLiteral("SetupFrame");
  page.TabCaption = Tab;
  page.ModeCaption = QStringLiteral("Mode from ") + Program;
  page.FreqCaption = QStringLiteral("Freq from ") + Program;
  page.FileFilter = Filter;
  page.DefaultFile = File;
  page.HasUdp = page.HasMulticast = page.HasRebroadcast = true;
  page.DefaultPort = 2237;
  return page;
}

// A page of an automation program: no location, frequency, UDP or program
// options.
TExtProgPageLayout AutomationPage(const QString& Program, const QString& Tab, bool HasCATCommands)
{
  TExtProgPageLayout page;
  page.Program = Program;
  page.FrameName = Program + QStringLiteral("SetupFrame");
  page.TabCaption = Tab;
  page.ModeCaption = QStringLiteral("Mode from ") + Program;
  page.HasCATCommands = HasCATCommands;
  page.HasProgramOptions = false;
  return page;
}

// A page of a program started from its file without a UDP group.
TExtProgPageLayout FilePage(const QString& Program, const QString& Tab, const QString& Filter, const QString& File)
{
  TExtProgPageLayout page = UdpPage(Program, Tab, Filter, File);
  page.HasUdp = page.HasMulticast = page.HasRebroadcast = false;
  page.DefaultPort = 0;
  return page;
}

TExtProgPageLayout DM780Page()
{
  TExtProgPageLayout page = UdpPage(QStringLiteral("DM780"), QStringLiteral("DM780"), QStringLiteral("DM789 (DM789)"),
                                    QStringLiteral("Digital Master"));
  page.FreqCaption.clear();
  page.HasMulticast = page.HasRebroadcast = false;
  page.DefaultPort = 13002;
  return page;
}

}  // namespace

// Program files on this system carry no ".exe": the filters and proposed
// names are the programs' own names without it.
const std::vector<TExtProgPageLayout>& ExtProgPageLayouts()
{
  static const std::vector<TExtProgPageLayout> pages = {
      UdpPage(QStringLiteral("JTDX"), QStringLiteral("JTDX"), QStringLiteral("JTDX (jtdx)"), QStringLiteral("jtdx")),
      UdpPage(QStringLiteral("WSJT"), QStringLiteral("WSJT-X"), QStringLiteral("WSJTX (wsjtx)"),
              QStringLiteral("wsjtx")),
      UdpPage(QStringLiteral("MSHV"), QStringLiteral("MSHV"), QStringLiteral("MSHV (MSHV)"), QStringLiteral("MSHV")),
      AutomationPage(QStringLiteral("TrueTTY"), QStringLiteral("TrueTTY"), true),
      AutomationPage(QStringLiteral("CWType"), QStringLiteral("CwType"), false),
      AutomationPage(QStringLiteral("CWGet"), QStringLiteral("CwGet"), false),
      FilePage(QStringLiteral("MixW"), QStringLiteral("MixW"), QStringLiteral("MixW3 (MixW3)"),
               QStringLiteral("MixW3")),
      FilePage(QStringLiteral("Fldigi"), QStringLiteral("fldigi"), QStringLiteral("Flidigi (fldigi)"),
               QStringLiteral("fldigi")),
      DM780Page(),
  };
  return pages;
}

int ExtProgPageIndex(const QString& Program)
{
  const std::vector<TExtProgPageLayout>& pages = ExtProgPageLayouts();
  for (size_t i = 0; i < pages.size(); ++i) {
    if (pages[i].Program == Program) {
      return int(i);
    }
  }
  return 0;
}

const QStringList& ExtProgRadioModes()
{
  static const QStringList modes = {QStringLiteral("Not change"), QStringLiteral("USB"),    QStringLiteral("LSB"),
                                    QStringLiteral("DIGI_U"),     QStringLiteral("DUGI_L"), QStringLiteral("BANDMAP"),
                                    ExtProgCustomRadioMode};
  return modes;
}

TExtProgPageData ReadExtProgPage(const TQZIniFile& MainIni, const TExtProgPageLayout& Layout)
{
  const QString& s = Layout.Program;
  TExtProgPageData data;
  data.UseMode = MainIni.ReadBool(s, QStringLiteral("UseMode"), true);
  data.ViewName = MainIni.ReadString(s, QStringLiteral("ViewName"), QString());
  data.RadioMode = MainIni.ReadString(s, QStringLiteral("RadioMode"), data.RadioMode);
  data.CustomCATCommand = MainIni.ReadString(s, QStringLiteral("CustomCATCommand"), QString());
  if (Layout.HasCATCommands) {
    data.BeforeOpenCATCommand = MainIni.ReadString(s, QStringLiteral("BeforeOpenCATCommand"), QString());
    data.AfterCloseCATCommand = MainIni.ReadString(s, QStringLiteral("AfterCloseCATCommand"), QString());
  }
  if (!Layout.FileFilter.isEmpty()) {
    data.ExePath = MainIni.ReadString(s, QStringLiteral("ExePath"), QString());
    data.ExeParam = MainIni.ReadString(s, QStringLiteral("ExeParam"), QString());
  }
  if (!Layout.FreqCaption.isEmpty()) {
    data.UseFreq = MainIni.ReadBool(s, QStringLiteral("UseFreq"), false);
  }
  if (Layout.HasProgramOptions) {
    data.AutoClose = MainIni.ReadBool(s, QStringLiteral("AutoClose"), false);
    data.StayOnTop = MainIni.ReadBool(s, QStringLiteral("StayOnTop"), false);
    data.CheckAlreadyRun = MainIni.ReadBool(s, QStringLiteral("CheckAlreadyRun"), true);
  }
  if (Layout.HasUdp) {
    data.Interface = MainIni.ReadInteger(s, QStringLiteral("Interface"), 0);
    data.Port = MainIni.ReadInteger(s, QStringLiteral("Port"), Layout.DefaultPort);
  }
  if (Layout.HasMulticast) {
    data.MulticastUDP = MainIni.ReadBool(s, QStringLiteral("MulticastUDP"), false);
    data.MulticastUDPIP = MainIni.ReadString(s, QStringLiteral("MulticastUDPIP"), data.MulticastUDPIP);
  }
  if (Layout.HasRebroadcast) {
    data.RebroadcastUDP = MainIni.ReadBool(s, QStringLiteral("RebroadcastUDP"), false);
    data.RebroadcastUDPIP = MainIni.ReadString(s, QStringLiteral("RebroadcastUDPIP"), data.RebroadcastUDPIP);
    data.RebroadcastUDPPort = MainIni.ReadInteger(s, QStringLiteral("RebroadcastUDPPort"), data.RebroadcastUDPPort);
  }
  return data;
}

void WriteExtProgPage(TQZIniFile& MainIni, const TExtProgPageLayout& Layout, const TExtProgPageData& Data)
{
  const QString& s = Layout.Program;
  MainIni.WriteBool(s, QStringLiteral("UseMode"), Data.UseMode);
  MainIni.WriteString(s, QStringLiteral("ViewName"), Data.ViewName == DefaultViewItem ? QString() : Data.ViewName);
  MainIni.WriteString(s, QStringLiteral("RadioMode"), Data.RadioMode);
  MainIni.WriteString(s, QStringLiteral("CustomCATCommand"), Data.CustomCATCommand);
  if (Layout.HasCATCommands) {
    MainIni.WriteString(s, QStringLiteral("BeforeOpenCATCommand"), Data.BeforeOpenCATCommand);
    MainIni.WriteString(s, QStringLiteral("AfterCloseCATCommand"), Data.AfterCloseCATCommand);
  }
  if (!Layout.FileFilter.isEmpty()) {
    MainIni.WriteString(s, QStringLiteral("ExePath"), Data.ExePath);
    MainIni.WriteString(s, QStringLiteral("ExeParam"), Data.ExeParam);
  }
  if (!Layout.FreqCaption.isEmpty()) {
    MainIni.WriteBool(s, QStringLiteral("UseFreq"), Data.UseFreq);
  }
  if (Layout.HasProgramOptions) {
    MainIni.WriteBool(s, QStringLiteral("AutoClose"), Data.AutoClose);
    MainIni.WriteBool(s, QStringLiteral("StayOnTop"), Data.StayOnTop);
    MainIni.WriteBool(s, QStringLiteral("CheckAlreadyRun"), Data.CheckAlreadyRun);
  }
  if (Layout.HasUdp) {
    MainIni.WriteInteger(s, QStringLiteral("Interface"), Data.Interface);
    MainIni.WriteInteger(s, QStringLiteral("Port"), Data.Port);
  }
  if (Layout.HasMulticast) {
    MainIni.WriteBool(s, QStringLiteral("MulticastUDP"), Data.MulticastUDP);
    MainIni.WriteString(s, QStringLiteral("MulticastUDPIP"), Data.MulticastUDPIP);
  }
  if (Layout.HasRebroadcast) {
    MainIni.WriteBool(s, QStringLiteral("RebroadcastUDP"), Data.RebroadcastUDP);
    MainIni.WriteString(s, QStringLiteral("RebroadcastUDPIP"), Data.RebroadcastUDPIP);
    MainIni.WriteInteger(s, QStringLiteral("RebroadcastUDPPort"), Data.RebroadcastUDPPort);
  }
}

// A stored view name that cannot be a view folder (it may come from an
// edited settings file) falls back to the current view.
QString AutoStartViewFile(const QString& ViewName, const QString& CurrentViewFile)
{
  if (ViewName.isEmpty() || ViewName == DefaultViewItem || !CheckViewName(ViewName).isEmpty()) {
    return CurrentViewFile;
  }
  return ViewTemplateFile(ViewName);
}

int ReadExtProgRadio(const TQZIniFile& MainIni)
{
  const int radio = MainIni.ReadInteger(QStringLiteral("ExternalPrograms"), QStringLiteral("UseRadio"), 0);
  return radio >= 0 && radio <= 2 ? radio : 0;
}

void WriteExtProgRadio(TQZIniFile& MainIni, int Radio)
{
  MainIni.WriteInteger(QStringLiteral("ExternalPrograms"), QStringLiteral("UseRadio"), Radio);
}
