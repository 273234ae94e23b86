#include "ui/ProgramsOnStart.h"

#include "Utils/RunUtils.h"
#include "tables/TableErrors.h"
#include "tables/VolgaTable.h"

#include <QFileInfo>
#include <QProcess>

namespace {

const QString NameField = QStringLiteral("ProgramName");
const QString PathField = QStringLiteral("ProgramPath");
const QString ParametersField = QStringLiteral("ProgramParametrs");
constexpr int FieldSize = 255;

void OpenEmptyProgramsTable(TVolgaTable& Table)
{
  Table.Close();
  Table.SetTableName(QString());
  Table.SetFieldDefs(
      {{NameField, vftString, FieldSize}, {PathField, vftString, FieldSize}, {ParametersField, vftString, FieldSize}});
  Table.Open();
}

}  // namespace

QString ProgramsListFile(bool LinkToViews, const QString& ViewFolder, const QString& IniFolder)
{
  return (LinkToViews ? ViewFolder : IniFolder) + ProgramsListName;
}

bool OpenProgramsTable(TVolgaTable& Table, const QString& FileName)
{
  if (QFileInfo::exists(FileName)) {
    try {
      Table.LoadFromFile(FileName);
      return true;
    } catch (const ETableError& E) {
      qWarning("%s: %s", qPrintable(FileName), qPrintable(E.Text()));
      OpenEmptyProgramsTable(Table);
      return false;
    }
  }
  OpenEmptyProgramsTable(Table);
  return true;
}

std::vector<TListedProgram> ReadProgramsList(const QString& FileName)
{
  std::vector<TListedProgram> programs;
  if (!QFileInfo::exists(FileName)) {
    return programs;
  }
  TVolgaTable table;
  if (!OpenProgramsTable(table, FileName)) {
    return programs;
  }
  const auto text = [&table](int Row, const QString& Field) {
    const TDataField* field = table.FindField(Field);
    return field != nullptr ? table.ViewText(Row, field) : QString();
  };
  for (int row = 0; row < table.RecordCount(); ++row) {
    programs.push_back({text(row, NameField), text(row, PathField), text(row, ParametersField)});
  }
  return programs;
}

QStringList SplitProgramParameters(const QString& Parameters)
{
  return QProcess::splitCommand(Parameters);
}

void TProgramsOnStart::StartProgramsOnStart(const QString& ListFile)
{
  for (const TListedProgram& program : ReadProgramsList(ListFile)) {
    if (program.Path.trimmed().isEmpty()) {
      continue;
    }
    const quint32 pid = RunProgram(program.Path, SplitProgramParameters(program.Parameters), false,
                                   QFileInfo(program.Path).absolutePath());
    TProcessInfo info;
    if (pid != 0 && ReadProcessInfo(static_cast<pid_t>(pid), info)) {
      FStarted.push_back(info);
    }
  }
}

void TProgramsOnStart::CloseProgramsOnExit(bool CloseOnExit)
{
  if (CloseOnExit) {
    for (const TProcessInfo& info : FStarted) {
      if (IsSameProcessRunning(info)) {
        CloseProcessWindow(static_cast<quint32>(info.Pid));
      }
    }
  }
  FStarted.clear();
}
