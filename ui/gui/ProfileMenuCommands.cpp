/*
 * Two tables are filled here: window factories by class name and menu commands by item name. Most
 * commands only name a window, which the main form then creates and shows modally; the
 * start-program list is built directly instead. The factories look up the log module, ini file or
 * database module each time a window is made and return null when it is missing, so registration
 * can run before any of them exists.
 */
#include "ui/gui/ProfileMenuCommands.h"

#include "Utils/IniFile.h"
#include "Utils/ProgramSettings.h"
#include "Utils/gui/FormRegistry.h"
#include "Utils/gui/FormState.h"
#include "logstore/DataBaseModule.h"
#include "logstore/LogDataModule.h"
#include "logstore/gui/CorrectLogDataForm.h"
#include "logstore/gui/ProfileForm.h"
#include "logstore/gui/SynchUserDatabaseForm.h"
#include "logstore/gui/SynhForm.h"
#include "ui/HotKeyCommands.h"
#include "ui/ProgramStatistics.h"
#include "ui/gui/GridForm.h"
#include "ui/gui/LoadProgramForm.h"
#include "ui/gui/MainForm.h"
#include "ui/gui/MyDataForQSOForm.h"
#include "ui/gui/QSOPictureForms.h"

#include <QComboBox>
#include <QFileInfo>

namespace {

// Opens the window Name modally and translated through the window factory.
void ShowModal(TMainForm& Form, const QString& Name)
{
  Form.CreateAndShowForm(Form.FormVariable(Name), Name, caFree, fcpModal | fcpTranslate);
}

// The settings folder of Ini, with a trailing "/"; empty without a file.
QString FolderOf(const TQZIniFile* Ini)
{
  // absolutePath() gives no trailing slash, so one is added: "/home/op/log/main.ini" becomes
  // "/home/op/log/".
  return Ini == nullptr || Ini->FileName().isEmpty() ? QString() : QFileInfo(Ini->FileName()).absolutePath() + u'/';
}

// The list of the programs started with the log.
void LoadProgramOnStartMenuClick(TMainForm& Form)
{
  // The view's folder comes before the main one. Both are plain strings, so a swap would still
  // compile.
  TLoadProgramForm window(Form.MainIni(), FolderOf(Form.ViewIni()), FolderOf(Form.MainIni()), &Form);
  window.exec();
}

void RegisterWindows()
{
  // A merge recalculates the log's statistics.
  RegisterFormClass(QStringLiteral("TSynhForm"), [](QWidget* Owner) -> QWidget* {
    TLogDataModule* module = ModuleOfMainForm();
    if (module == nullptr) {
      return nullptr;
    }
    auto* form = new TSynhForm(*module, Owner);
    // The form is also the connection's context, so the connection ends with it. The captured
    // module must outlive the form.
    QObject::connect(form, &TSynhForm::StatisticRecalculationNeeded, form,
                     [module](const QString& Name) { RecalculateProgramStatistics(*module, {Name}); });
    return form;
  });
  RegisterMyDataForQSOForm(ModuleOfMainForm);
  RegisterFormClass(QStringLiteral("TProfileForm"), [](QWidget* Owner) -> QWidget* {
    // Only the profile file is required; the main ini file is handed on unchecked.
    TQZIniFile* profiles = ProfileIniFile();
    return profiles ? new TProfileForm(*profiles, MainIniFile(), Owner) : nullptr;
  });
  // Its first items are the grid's hot-key commands.
  RegisterFormClass(QStringLiteral("TCorrectLogDataForm"), [](QWidget* Owner) -> QWidget* {
    TLogDataModule* module = ModuleOfMainForm();
    if (module == nullptr) {
      return nullptr;
    }
    auto* form = new TCorrectLogDataForm(*module, Owner);
    // The form only reports the key's id; the command runs through MainHotKey in the grid's set.
    QObject::connect(form, &TCorrectLogDataForm::MainHotKeyRequested, form,
                     [](int IdKey) { MainHotKey(hsGrid, IdKey); });
    return form;
  });
  RegisterFormClass(QStringLiteral("TSynchUserDatabaseForm"), [](QWidget* Owner) -> QWidget* {
    TDataBaseModule* databases = DataBaseModule();
    return databases ? new TSynchUserDatabaseForm(*databases, Owner) : nullptr;
  });
  // The picture windows follow the grid's current QSO.
  const auto currentKey = []() -> qint64 { return GridForm() ? GridForm()->CurrentKey() : -1; };
  // Both arguments are functions, so the grid is asked again at each call; without a grid the key
  // is -1.
  RegisterQSOPictureForms(ModuleOfMainForm, currentKey);
}

}  // namespace

void RegisterProfileCommands()
{
  RegisterWindows();
}

void AddProfileCommands(TMenuCommands& Commands)
{
  Commands[QStringLiteral("CreateProfileMenu")] = [](TMainForm& Form, const QString&) {
    ShowModal(Form, QStringLiteral("Profile"));
  };
  Commands[QStringLiteral("CorrectLogDataMenu")] = [](TMainForm& Form, const QString&) {
    ShowModal(Form, QStringLiteral("CorrectLogData"));
  };
  Commands[QStringLiteral("SynchUserDatabaseMenu")] = [](TMainForm& Form, const QString&) {
    ShowModal(Form, QStringLiteral("SynchUserDatabase"));
  };
  // This handler takes only the form, so ItemCommand fits it to the table's signature, which also
  // passes the item's name.
  Commands[QStringLiteral("LoadProgramOnStartMenu")] = ItemCommand<LoadProgramOnStartMenuClick>;
}
