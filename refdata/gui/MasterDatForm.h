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

// Where the windows look: the partial-call list and the current log (its
// file and table), asked at each search.
class TMasterDatPeer {
public:
  virtual ~TMasterDatPeer() = default;
  virtual TMasterDatSources Sources() const = 0;
};

// The QSO entry's call changed: remembered, and every open window's search
// timer enabled.
void MasterDatEntryCallChanged(const QString& Call);
QString MasterDatEntryCall();

struct TCallsArrayEntry {
  QString S;
  QRect Rect;
};

class TMasterDatForm : public TCaptionPanelForm {
  Q_OBJECT

public:
  // Without a peer the window looks in the data folder's list only.
  explicit TMasterDatForm(bool IsContest, const TMasterDatPeer* Peer = nullptr, QWidget* Parent = nullptr);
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

signals:
  // A listed call was clicked: it goes into the contest window's call (when
  // open) or the QSO entry's.
  void CallChosen(const QString& Call);

protected:
  void mousePressEvent(QMouseEvent* Event) override;

private:
  void PaintPanel(QPainter& Canvas);
  void LayOut(QPainter& Canvas);
  void PanelClick(const QPoint& Pos);
  int ImportWithWait(const QString& FileName);
  TMasterDatSources CurrentSources() const;

  const TMasterDatPeer* FPeer;
  std::unique_ptr<TMasterDatSearcher> FSearcher;
};

class TContestMasterDatForm : public TMasterDatForm {
public:
  explicit TContestMasterDatForm(const TMasterDatPeer* Peer = nullptr, QWidget* Parent = nullptr)
      : TMasterDatForm(true, Peer, Parent)
  {
  }
};

// Registers "TMasterDatForm" and "TContestMasterDatForm" with the program's
// peer; Made sees each new window.
void RegisterMasterDatForms(const TMasterDatPeer* Peer, std::function<void(TMasterDatForm& Form)> Made);
