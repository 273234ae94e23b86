#pragma once
// `TQRZCallbookForm` ("QRZCallbook"): the small window that shows the last
// record the QRZ CD-ROM callbook gave the local call search: call, names,
// street, city, ZIP and former call. A bare tool window: it is dragged by
// its panel, its pop-up menu has "Close" and "Stay on top", and it keeps
// its place. It frees itself when closed. Main thread only.

#include "online/OfflineCallbooks.h"
#include "refdata/gui/BareToolForm.h"

class QFrame;
class QLabel;

class TQRZCallbookForm : public TBareToolForm {
public:
  explicit TQRZCallbookForm(TQZIniFile* ViewSettings, QWidget* Parent = nullptr);
  ~TQRZCallbookForm() override;

  void ShowRecord(const TQRZCallbookRecord& Record);

  QFrame* Panel;
  QLabel* CallLabel;
  QLabel* FNLabel;
  QLabel* LNLabel;
  QLabel* StreetLabel;
  QLabel* CityLabel;
  QLabel* ZipLabel;
  QLabel* ExLabel;

private:
  QLabel* AddRow(int Row, const char* Caption, const char* Name);
};

// Registers "TQRZCallbookForm"; ViewSettingsOf gives the store of its place.
void RegisterQRZCallbookForm(std::function<TQZIniFile*()> ViewSettingsOf);
