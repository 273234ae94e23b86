#include "ui/gui/LocalSearchSources.h"

#include "Utils/ColorFontText.h"
#include "Utils/IniFile.h"
#include "Utils/ProgramSettings.h"
#include "Utils/SettingsHelpers.h"
#include "digital/gui/DigitalForm.h"
#include "online/OfflineCallbooks.h"
#include "online/gui/QRZCallbookForm.h"
#include "ui/QSOEntryLookup.h"

#include <QLineEdit>
#include <QPalette>

void AddLocalSearchSources(TEntryLookupRequest& Request)
{
  ReadLogsList(QStringLiteral("PrevQSOLogs"), Request.LogsForSearch);
  if (const TQZIniFile* settings = MainIniFile()) {
    Request.UseRICCallbook =
        settings->ReadBool(QStringLiteral("CallBook"), QStringLiteral("InsertDataFromRICCallbook"), false);
  }
  Request.SearchOfflineCallbooks = FindInOfflineCallbooks;
}

void RegisterLocalSearchSources()
{
  RegisterQRZCallbookForm(ViewIniFile);
}

void MarkDupeInDigitalCallBox(const QString& EntryCall)
{
  QLineEdit* call = DigitalForm() != nullptr ? DigitalForm()->DataEdits[0] : nullptr;
  if (call != nullptr && call->text().compare(EntryCall, Qt::CaseInsensitive) == 0) {
    QPalette palette = call->palette();
    palette.setColor(QPalette::Base, ColorToQColor(TColor(DupeCallColor)));
    call->setPalette(palette);
  }
}
