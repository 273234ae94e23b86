#pragma once
// The named view templates ("general views"): folders under
// INI/Views/GeneralViews of the data folder, each with its view settings
// file zelqo_view.ini. A name the operator types becomes a folder name, so
// it is checked first (CheckViewName) and nothing outside that folder is
// ever written or deleted. The expanded sort and the field search of the
// log are here too. Main thread only; errors go through MSG.

#include <QString>
#include <QStringList>

class TLogDataModule;
class TQZIniFile;

// The folder of the view templates (no trailing "/").
QString GeneralViewsPath();
// Empty when Name can be a view template's folder name, else why not: not
// empty, no "/" or "\", not "." or ".." and no "..", no blank at either
// end.
QString CheckViewName(const QString& Name);
// The view settings file of the template Name.
QString ViewTemplateFile(const QString& Name);
// Copies ViewSettings to the template Name's settings file (the folder is
// made when missing; its other files stay). False, with a message, when the
// name is refused or the file cannot be written.
bool SaveViewTemplate(const QString& Name, TQZIniFile& ViewSettings);
// Asks, then deletes the template Name's folder with all its content; only
// a folder directly inside GeneralViewsPath() is deleted. True when the
// operator said Yes (the list line goes, whether or not a folder was
// there).
bool DeleteViewTemplate(const QString& Name);

// "Sort": the log sorted by Fields in order (the direction kept), reopened
// at the same QSO. False with "Sort fields not selected!" when Fields is
// empty.
bool ApplyExpandedSort(TLogDataModule& Module, const QStringList& Fields);

// The field search of the log: first, next or previous QSO whose Field
// begins with Text. "Record not found!" when there is none.
enum TAdvSearchMove { asmFirst, asmNext, asmPrior };
bool AdvSearch(TLogDataModule& Module, const QString& Field, const QString& Text, TAdvSearchMove Move);
// The fields the search offers.
const QStringList& AdvSearchFields();
