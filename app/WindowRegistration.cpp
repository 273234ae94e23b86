#include "app/WindowRegistration.h"
#include "app/ActiveCallRegistration.h"
#include "app/EntryLogWiring.h"
#include "app/InstrumentWindowPeers.h"
#include "app/RadioHooks.h"

#include "Utils/GlobalTypes.h"
#include "Utils/IniFile.h"
#include "Utils/LanguageFile.h"
#include "Utils/ProgramSettings.h"
#include "Utils/gui/FormState.h"
#include "Utils/gui/LanguageLoader.h"
#include "logstore/LogDataModule.h"
#include "logstore/QSOSave.h"
#include "refdata/gui/BeaconsForm.h"
#include "refdata/gui/InstrumentWindows.h"
#include "refdata/gui/InternalCallbookForm.h"
#include "refdata/gui/MasterDatForm.h"
#include "refdata/gui/NonStandardCallForm.h"
#include "refdata/gui/ReferenceTableForms.h"
#include "refdata/gui/VirtualMapForm.h"
#include "station/gui/TestCATForm.h"
#include "ui/ProgramStatistics.h"
#include "ui/QSOEntryCallBook.h"
#include "ui/gui/CallsQueueForm.h"
#include "ui/gui/ChangeDataForCallForm.h"
#include "ui/gui/GridForm.h"
#include "ui/gui/InternalCallbookImports.h"
#include "ui/gui/MainForm.h"
#include "ui/gui/PrevQSOForm.h"
#include "ui/gui/QSOEntryForm.h"
#include "ui/gui/QSOManuallyEntryForm.h"

namespace {

TQSOSave* SaveOfMainForm()
{
  TMainForm* form = RunningMainForm();
  return form ? form->QSOSave() : nullptr;
}

// The language file the main settings name, as the main form translates by.
QString LanguageFileOfMainForm()
{
  const TMainForm* form = RunningMainForm();
  if (form == nullptr || form->MainIni() == nullptr) {
    return QString();
  }
  return LanguageFileFor(form->ProgramFolder(), form->MainIni()->ReadString(QStringLiteral("Language"),
                                                                            QStringLiteral("Language"), QString()));
}

// A partial call clicked goes into the QSO entry (or the contest window).
void ConnectPartialCallWindow(TMasterDatForm& Form)
{
  QObject::connect(&Form, &TMasterDatForm::CallChosen, &Form, [](const QString& Call) { PutCallInEntry(Call); });
}

// The rules change the country data of QSOs: the grid shows them anew and
// the country statistic is counted anew.
void ConnectNonStandardCallWindow(TNonStandardCallForm& Form)
{
  QObject::connect(&Form, &TNonStandardCallForm::LogChanged, &Form, [] {
    if (TLogDataModule* module = ModuleOfMainForm()) {
      module->LogDataSetOpenAndSort(true);
      RecalculateProgramStatistics(*module, {QStringLiteral("CountryStatistic")});
    }
  });
}

void RegisterInstrumentWindowsOfMainForm()
{
  static TProgramBeaconsPeer beacons;
  static TProgramMasterDatPeer partialCalls;
  static TProgramReferenceDatabases databases;
  static TProgramInternalCallbook callbook;
  static TProgramNonStandardCallPeer nonStandardCalls;
  RegisterInstrumentWindows();
  RegisterBeaconsForm(MainIniFile, ViewIniFile, &beacons);
  RegisterMasterDatForms(&partialCalls, ConnectPartialCallWindow);
  RegisterReferenceTableForms(&databases);
  RegisterInternalCallbookForm(&callbook);
  RegisterNonStandardCallForm(&nonStandardCalls, ConnectNonStandardCallWindow);
}

}  // namespace

void RegisterProgramWindows()
{
  TranslateModalDialogs(LanguageFileOfMainForm);
  // The entry's radio menu switches the main radio object.
  static TMainEntryRadio entryRadio;
  RegisterQSOEntryForm(ModuleOfMainForm, SaveOfMainForm, ViewIniFile, &entryRadio, ConnectQSOEntry);
  RegisterGridForm(ModuleOfMainForm, ViewIniFile, SaveOfMainForm);
  RegisterCallsQueueForm(ViewIniFile);
  RegisterQSOManuallyEntryForm(ModuleOfMainForm, SaveOfMainForm, ViewIniFile);
  RegisterPrevQSOForm(ModuleOfMainForm, ViewIniFile);
  static TProgramMapsPeer maps;
  RegisterMapForms(ViewIniFile, &maps);
  RegisterTestCATForm();
  RegisterInstrumentWindowsOfMainForm();
}
