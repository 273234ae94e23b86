#include "logstore/MapSelectedQSOs.h"

#include "logstore/LogDataModule.h"
#include "platform/SqliteDatabase.h"
#include "refdata/MapOverlay.h"

void AddSelectedCalls(TShowCallToCallOnMaps& Store, TLogDataModule& Module)
{
  if (Module.LogName().isEmpty()) {
    throw TSqlError(QStringLiteral("No log is open"), 0);
  }
  // The table name reaches SQL only through the identifier quoting.
  TSqlStatement query =
      Module.LogConnection.Prepare(QStringLiteral("SELECT KeyField, Call, Country, WWLoc, MyLocator FROM ") +
                                   QuoteSqlName(Module.LogName()) + QStringLiteral(" WHERE SelectField <> 0"));
  std::vector<TShowCallToCallOnMaps::TSelectedCallsData> selected;
  while (query.Step()) {
    selected.push_back(
        SelectedCallFromQSO(query.ColumnText(1), query.ColumnText(2), query.ColumnText(3), query.ColumnText(4)));
  }
  Store.SetSelectedCalls(std::move(selected));
}
