#pragma once
// `TMasterDatForm` ("master.dat"): while the operator types a call in the
// QSO entry, shows the known calls that contain it, from the partial-call
// list and the current log, and puts a clicked call into the entry.
// `TContestMasterDatForm` is the same window for the contest window. The
// search runs on a worker thread (TMasterDatSearcher); the window only lays
// out and paints. Its menu fills the list from a file or the web. Main
// thread only.

#include "controls/gui/CaptionPanelQZ.h"
#include "refdata/MasterDat.h"

#include <QRect>
#include <QTimer>

#include <functional>
#include <memory>

class QMenu;
class TPanelQZ;

// What the windows ask of the program; each may be empty.
struct TMasterDatHooks {
  // The current log: its file and table.
  std::function<TMasterDatSources()> Sources;
  // A clicked call goes into the contest window's call (first, when open)
  // or the QSO entry's.
  std::function<void(const QString& Call)> PutCall;
  // The address of the public partial-call list.
  std::function<QString()> ListURL;
};
TMasterDatHooks& MasterDatHooks();

// The QSO entry's call changed: remembered, and every open window's search
// timer enabled.
void MasterDatEntryCallChanged(const QString& Call);
QString MasterDatEntryCall();

struct TCallsArrayEntry {
  QString S;
  QRect Rect;
};

class TMasterDatForm : public TCaptionPanelForm {
public:
  explicit TMasterDatForm(bool IsContest, QWidget* Parent = nullptr);
  ~TMasterDatForm() override;

  bool IsContest;
  std::vector<TCallsArrayEntry> CallsArray;
  TPanelQZ* MasterDatPanel;
  QTimer SearchInLogsTimer;
  QMenu* MainPopupMenu;

  void SearchInLogsTimerTimer();
  void SetEntries(const QStringList& Entries);
  // Menu commands.
  void AddCallsFromFile(const QString& FileName);
  void AddCallsFromWeb();
  void ClearCalls();

protected:
  void mousePressEvent(QMouseEvent* Event) override;

private:
  void PaintPanel(QPainter& Canvas);
  void LayOut(QPainter& Canvas);
  void PanelClick(const QPoint& Pos);
  int ImportWithWait(const QString& FileName);

  std::unique_ptr<TMasterDatSearcher> FSearcher;
};

class TContestMasterDatForm : public TMasterDatForm {
public:
  explicit TContestMasterDatForm(QWidget* Parent = nullptr) : TMasterDatForm(true, Parent) {}
};

// Registers "TMasterDatForm" and "TContestMasterDatForm".
void RegisterMasterDatForms();
