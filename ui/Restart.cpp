/*
 * Starts the program Reload from the program folder, counting a nonzero result of RunProgram as
 * success.
 */
#include "ui/Restart.h"

#include "Utils/RunUtils.h"

#include <QDir>

QString RestarterFileName(const QString& ProgramFolder)
{
  return QDir(ProgramFolder).filePath(QStringLiteral("Reload"));
}

bool StartRestarter(const QString& ProgramFolder, const QStringList& Arguments)
{
  return RunProgram(RestarterFileName(ProgramFolder), Arguments) != 0;
}
