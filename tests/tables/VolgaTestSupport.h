#pragma once
// Helpers of the engine dataset tests: a small table built from field
// definitions, an error catcher, and running the independent read-back tools.

#include "tables/TableErrors.h"
#include "tables/VolgaTable.h"

#include <QProcess>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <ostream>

// Readable texts in failure messages.
inline void PrintTo(const QString& Text, std::ostream* Out)
{
  *Out << '"' << Text.toStdString() << '"';
}

// Call (text 10), Name (text 40), N (integer), F (floating), D (date),
// B (Boolean), Id (auto-increment), open and empty.
inline std::unique_ptr<TVolgaTable> MakeLogTable()
{
  auto Table = std::make_unique<TVolgaTable>();
  Table->SetName(QStringLiteral("Log"));
  Table->SetFieldDefs({{"Call", vftSmallStr, 10},
                       {"Name", vftString, 40},
                       {"N", vftInteger, 0},
                       {"F", vftDouble, 0},
                       {"D", vftDate, 0},
                       {"B", vftBoolean, 0},
                       {"Id", vftAutoInc, 0}});
  Table->Open();
  return Table;
}

inline void AddRow(TVolgaDataset& Table, const QString& Call, int N, const QString& Name = QString())
{
  Table.Append();
  Table.FieldByName("Call")->SetAsString(Call);
  Table.FieldByName("N")->SetAsInteger(N);
  if (!Name.isEmpty()) {
    Table.FieldByName("Name")->SetAsString(Name);
  }
  Table.Post();
}

// The calls of the view, in view order, joined by ",".
inline QString ViewCalls(TVolgaDataset& Table, const QString& Field = QStringLiteral("Call"))
{
  QStringList Calls;
  for (int Row = 0; Row < Table.RecordCount(); ++Row) {
    Calls << Table.ViewText(Row, Table.FieldByName(Field));
  }
  return Calls.join(QLatin1Char(','));
}

inline QString ErrorOf(const std::function<void()>& Action)
{
  try {
    Action();
  } catch (const ETableError& E) {
    return E.Text();
  }
  return QString();
}

// Runs a program; the test fails, naming the Debian package, when the tool
// is missing.
struct TToolRun {
  bool Started = false;
  int ExitCode = -1;
  QString Out;
  QString Err;
};

inline TToolRun RunTool(const QString& Program, const QStringList& Arguments)
{
  TToolRun Run;
  QProcess Process;
  Process.start(Program, Arguments);
  Run.Started = Process.waitForStarted(10000);
  if (!Run.Started) {
    return Run;
  }
  Process.waitForFinished(60000);
  Run.ExitCode = Process.exitCode();
  Run.Out = QString::fromUtf8(Process.readAllStandardOutput());
  Run.Err = QString::fromUtf8(Process.readAllStandardError());
  return Run;
}

// A Python 3 module check by the system interpreter (not a pyenv one).
inline bool HasPythonModule(const QString& Module)
{
  const TToolRun Run = RunTool(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), "import " + Module});
  return Run.Started && Run.ExitCode == 0;
}
