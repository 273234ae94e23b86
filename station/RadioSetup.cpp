#include "station/RadioSetup.h"

#include "Utils/IniFile.h"
#include "Utils/ProgramSettings.h"
#include "Utils/ShellHelpers.h"
#include "Utils/SystemInfo.h"
#include "station/CWPTTPort.h"
#include "station/RadioBackEnd.h"
#include "station/Trx.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace {

const QString RadioPortType = QStringLiteral("RadioPort");
const QString ComType = QStringLiteral("COM");
const QString NoneType = QStringLiteral("None");

// rigctl -l: the model number and the model name columns (0-based start,
// length).
constexpr int ModelColumn = 0, ModelWidth = 6;
constexpr int NameColumn = 31, NameWidth = 23;

bool CATTypeWithRadioPort(int CATType)
{
  return (RadioBackEndCapabilities(CATType) & rcRadioPort) != 0;
}

// The back ends whose own serial port a CW or PTT COM line may clash with.
bool CATTypeWithComPort(int CATType)
{
  return (RadioBackEndCapabilities(CATType) & rcComPort) != 0;
}

QString Lines(const char* First, const char* Second)
{
  return QString::fromUtf8(First) + QLatin1Char('\n') + QString::fromUtf8(Second);
}

bool SameComAsRadio(const TPortChoice& Side, const TPortCheck& Check)
{
  return Side.Type == ComType && CATTypeWithComPort(Check.CATType) && Check.RadioCOMPort == Side.Port;
}

}  // namespace

QString RadioBackEndFileName(const QString& PathINI, int CATType, int NumberRadio)
{
  return PathINI + QStringLiteral("CAT/") + RadioBackEndFileBase(CATType) + QString::number(NumberRadio) +
         QStringLiteral(".ini");
}

QStringList RadioSetupPortTypes(TPortSide Side, int CATType)
{
  std::vector<TCWPTTPortType> types = {cwpttNone, cwpttCOMPort, cwpttLPTPort, cwpttLPTVrel};
  if (Side == psPTT) {
    types.push_back(cwpttPTTviaCAT);
  } else if (Side == psCW) {
    types.push_back(cwpttWinKey2);
  }
  types.push_back(cwpttRadioPort);
  QStringList names;
  FillCWPTTPortTypeList(names, types, !CATTypeWithRadioPort(CATType));
  return names;
}

QStringList SerialPortNames()
{
  const TQZIniFile* main = MainIniFile();
  QStringList names;
  GetComPortList(names,
                 main == nullptr || main->ReadBool(QStringLiteral("AutoCOMList"), QStringLiteral("AutoCOM"), true));
  return names;
}

QStringList ParallelPortNames()
{
  QStringList names;
  GetLptPortList(names);
  return names;
}

QStringList LptControlNames()
{
  QStringList names;
  for (int bit = 0; bit < 8; ++bit) {
    names.append(QStringLiteral("D%1 pin(%2)").arg(bit).arg(bit + 2));
  }
  return names;
}

QString RadioSetupPortClash(const TPortCheck& Check)
{
  if (Check.OnePort) {
    return SameComAsRadio(Check.PTT, Check)
               ? Lines("Set different COM port for Radio and CW/PTT", "or use for CW/PTT RadioPort!")
               : QString();
  }
  if (Check.PTT.Type != NoneType && Check.PTT.Type == Check.CW.Type && Check.PTT.Port == Check.CW.Port) {
    return Lines("Set different ports for CW and PTT", "or use \"One port for CW/PTT\" setting!");
  }
  if (SameComAsRadio(Check.PTT, Check)) {
    return Lines("Set different COM port for Radio and PTT", "or use for CW/PTT RadioPort!");
  }
  if (SameComAsRadio(Check.CW, Check)) {
    return Lines("Set different COM port for Radio and CW", "or use for CW/PTT RadioPort!");
  }
  return QString();
}

std::vector<THamlibModel> ParseHamlibModelList(const QString& Output)
{
  std::vector<THamlibModel> models;
  for (const QString& line : Output.split(QLatin1Char('\n'))) {
    bool isNumber = false;
    const QString model = line.mid(ModelColumn, ModelWidth).trimmed();
    model.toInt(&isNumber);
    const QString name = line.mid(NameColumn, NameWidth).trimmed();
    if (isNumber && !name.isEmpty()) {
      models.push_back({name, model});
    }
  }
  const auto text = [](const THamlibModel& M) { return M.Name + QLatin1Char('=') + M.Model; };
  std::stable_sort(models.begin(), models.end(),
                   [&text](const THamlibModel& A, const THamlibModel& B) { return text(A) < text(B); });
  return models;
}

QString RigctlProgram()
{
  const QString shipped = QCoreApplication::applicationDirPath() + QStringLiteral("/Hamlib/rigctl");
  return QFileInfo(shipped).isExecutable() ? shipped : QStringLiteral("rigctl");
}

std::vector<THamlibModel> ReadHamlibModels()
{
  QString output;
  if (!RunConsoleCapture(RigctlProgram(), {QStringLiteral("-l")}, [&output](const QString& Text) { output += Text; })) {
    return {};
  }
  return ParseHamlibModelList(output);
}

QStringList RigDescriptionNames(const QString& Folder)
{
  QStringList names;
  const QFileInfoList files = QDir(Folder).entryInfoList({QStringLiteral("*.ini")}, QDir::Files, QDir::Name);
  for (const QFileInfo& file : files) {
    if (file.size() > 0) {
      names.append(file.completeBaseName());
    }
  }
  return names;
}
