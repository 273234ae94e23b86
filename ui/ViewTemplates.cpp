#include "ui/ViewTemplates.h"

#include "Utils/IniFile.h"
#include "Utils/MessageBox.h"
#include "Utils/ProgramSettings.h"
#include "logstore/LogDataModule.h"
#include "ui/GridHelpers.h"

#include <QDir>
#include <QFileInfo>

QString GeneralViewsPath()
{
  return QDir::cleanPath(DataPath(QStringLiteral("INI/Views/GeneralViews")));
}

QString CheckViewName(const QString& Name)
{
  if (Name.trimmed().isEmpty()) {
    return QStringLiteral("The view name is empty!");
  }
  if (Name != Name.trimmed() || Name.contains(QLatin1Char('/')) || Name.contains(QLatin1Char('\\')) ||
      Name.contains(QStringLiteral("..")) || Name == QLatin1String(".")) {
    return QStringLiteral("The view name \"") + Name +
           QStringLiteral("\" can not be a folder name (no \"/\", \"\\\", \"..\" or blanks at the ends)!");
  }
  return QString();
}

QString ViewTemplateFile(const QString& Name)
{
  return GeneralViewsPath() + QLatin1Char('/') + Name + QStringLiteral("/zelqo_view.ini");
}

bool SaveViewTemplate(const QString& Name, TQZIniFile& ViewSettings)
{
  const QString refused = CheckViewName(Name);
  if (!refused.isEmpty()) {
    MSG(refused, QStringLiteral("Error!"), mbOK | mbIconError);
    return false;
  }
  const QString file = ViewTemplateFile(Name);
  if (!QDir().mkpath(QFileInfo(file).path()) || !ViewSettings.CopyToFile(file)) {
    MSG(QStringLiteral("Can not write the view file ") + file, QStringLiteral("Error!"), mbOK | mbIconError);
    return false;
  }
  return true;
}

bool DeleteViewTemplate(const QString& Name)
{
  if (MSG(QStringLiteral("Delete view template \"") + Name + QStringLiteral("\"?"), QStringLiteral("Confirm"),
          mbYesNo | mbIconQuestion) != idYes) {
    return false;
  }
  if (!CheckViewName(Name).isEmpty()) {
    return true;  // no folder of such a name can be there
  }
  const QFileInfo folder(GeneralViewsPath() + QLatin1Char('/') + Name);
  // A link inside the views folder is removed itself, never what it points to.
  if (folder.isSymLink()) {
    QFile::remove(folder.filePath());
  } else if (folder.isDir() && folder.canonicalPath() == QFileInfo(GeneralViewsPath()).canonicalFilePath()) {
    QDir(folder.filePath()).removeRecursively();
  }
  return true;
}

bool ApplyExpandedSort(TLogDataModule& Module, const QStringList& Fields)
{
  if (Fields.isEmpty()) {
    MSG(QStringLiteral("Sort fields not selected!"), QStringLiteral("Error"), mbOK | mbIconError);
    return false;
  }
  Module.Sort.Clear();
  for (const QString& field : Fields) {
    Module.Sort.AddSortField(field);
  }
  Module.LogDataSetOpenAndSort(true);
  return true;
}

bool AdvSearch(TLogDataModule& Module, const QString& Field, const QString& Text, TAdvSearchMove Move)
{
  bool found = false;
  switch (Move) {
    case asmFirst:
      found = FindFirstInDataSet(Module, Field, Text, true);
      break;
    case asmNext:
      found = FindNextInDataSet(Module, Field, Text, true);
      break;
    case asmPrior:
      found = FindPriorInDataSet(Module, Field, Text, true);
      break;
  }
  if (!found) {
    MSG(QStringLiteral("Record not found!"), QStringLiteral("Error!"), mbOK | mbIconError);
  }
  return found;
}

const QStringList& AdvSearchFields()
{
  // RDA and LOC name no log column: searching them finds nothing.
  static const QStringList fields = {"Call", "Name", "QTH", "Via", "State", "IOTA", "Info", "RDA", "LOC"};
  return fields;
}
