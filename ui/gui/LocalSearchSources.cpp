#include "ui/gui/LocalSearchSources.h"

#include "Utils/GlobalThreadSaveVariable.h"
#include "Utils/IniFile.h"
#include "Utils/ProgramSettings.h"
#include "online/OfflineCallbooks.h"
#include "online/gui/QRZCallbookForm.h"
#include "ui/QSOEntryLookup.h"
#include "ui/gui/MainForm.h"

void AddLocalSearchSources(TEntryLookupRequest& Request)
{
  if (EntryLookupHooks().LogsForSearch) {
    Request.LogsForSearch = EntryLookupHooks().LogsForSearch();
  }
  if (const TQZIniFile* settings = MainIniFile()) {
    Request.UseRICCallbook =
        settings->ReadBool(QStringLiteral("CallBook"), QStringLiteral("InsertDataFromRICCallbook"), false);
  }
  Request.SearchOfflineCallbooks = FindInOfflineCallbooks;
}

void RegisterLocalSearchSources()
{
  EntryLookupHooks().LogsForSearch = [] {
    QStringList logs;
    const TMainForm* form = RunningMainForm();
    if (const TGlobalThreadSaveVariable* variables = form ? form->GlobalThreadSaveVariable() : nullptr) {
      for (int n = 0; n < variables->LogsForSearchCount(); ++n) {
        logs << variables->LogsForSearchAtIndex(n);
      }
    }
    return logs;
  };
  RegisterQRZCallbookForm(ViewIniFile);
}
