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
#include "ui/LogGridCommands.h"
#include "ui/MainFormHooks.h"
#include "ui/gui/GridForm.h"
#include "ui/gui/LoadProgramForm.h"
#include "ui/gui/MainForm.h"
#include "ui/gui/MyDataForQSOForm.h"
#include "ui/gui/QSOPictureForms.h"
#include "ui/gui/SmallDialogs.h"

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
  return Ini == nullptr || Ini->FileName().isEmpty() ? QString() : QFileInfo(Ini->FileName()).absolutePath() + u'/';
}

// The list of the programs started with the log.
void LoadProgramOnStartMenuClick(TMainForm& Form)
{
  TLoadProgramForm window(Form.MainIni(), FolderOf(Form.ViewIni()), FolderOf(Form.MainIni()), &Form);
  window.exec();
}

void RegisterWindows()
{
  RegisterSynhForm(ModuleOfMainForm);
  RegisterMyDataForQSOForm(ModuleOfMainForm);
  RegisterFormClass(QStringLiteral("TProfileForm"), [](QWidget* Owner) -> QWidget* {
    TQZIniFile* profiles = ProfileIniFile();
    return profiles ? new TProfileForm(*profiles, MainIniFile(), Owner) : nullptr;
  });
  RegisterFormClass(QStringLiteral("TCorrectLogDataForm"), [](QWidget* Owner) -> QWidget* {
    TLogDataModule* module = ModuleOfMainForm();
    return module ? new TCorrectLogDataForm(*module, Owner) : nullptr;
  });
  RegisterFormClass(QStringLiteral("TSynchUserDatabaseForm"), [](QWidget* Owner) -> QWidget* {
    TDataBaseModule* databases = DataBaseModule();
    return databases ? new TSynchUserDatabaseForm(*databases, Owner) : nullptr;
  });
  // The picture windows follow the grid's current QSO.
  const auto currentKey = []() -> qint64 { return GridForm() ? GridForm()->CurrentKey() : -1; };
  RegisterQSOPictureForms(ModuleOfMainForm, currentKey);
}

void WireHooks()
{
  SynhFormHooks().RecalculateStatistic = [](const QString& Name) {
    CallHook(LogGridHooks().RecalculateStatistic, Name);
  };
  CorrectLogDataHooks().MainHotKey = [](int IdKey) { CallHook(LogGridHooks().MainHotKey, IdKey); };
  CorrectLogDataHooks().AskModeChange = [](TModeChange& Modes, QWidget* Parent) {
    TLogDataModule* module = ModuleOfMainForm();
    const auto text = [module](const char* Field) {
      const TLogField* field = module ? module->LogDataSet.FindField(QLatin1String(Field)) : nullptr;
      return field ? field->AsString() : QString();
    };
    TEditModeSubModeForm form(text("Mode"), text("SubMode"), Parent);
    if (form.exec() != QDialog::Accepted) {
      return false;
    }
    Modes = {form.OldModeComboBox->currentText(), form.OldSubModeComboBox->currentText(),
             form.NewModeComboBox->currentText(), form.NewSubModeComboBox->currentText()};
    return true;
  };
}

}  // namespace

void RegisterProfileCommands()
{
  RegisterWindows();
  WireHooks();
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
  Commands[QStringLiteral("LoadProgramOnStartMenu")] = ItemCommand<LoadProgramOnStartMenuClick>;
}
