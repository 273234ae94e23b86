#pragma once
// Putting a clicked or chosen spot into the QSO entry and tuning the active
// radio to it (`TMainForm.InsertSpot`). One insertion at a time: a click
// while one runs is dropped. Radio commands belong to the main thread, so
// the insertion (`TIsertSpotThread`) is a chain of timer steps on the main
// thread: it never blocks the event loop, the radio's reports keep coming
// while it polls the frequency every 10 ms (at most 3000 ms), and it ends
// with the call in the entry. Callers: the spot windows, the skimmer answers
// of the spot server, the radio-state callback (without tuning) and the spot
// hot keys. Main thread only.

#include <QElapsedTimer>
#include <QObject>
#include <QString>

#include <vector>

class QTimer;
class TTrxData;

// What the insertion asks of the windows and the radio pair; the main form's
// side implements it and hands it in once (SetSpotInsertPeer).
class TSpotInsertPeer {
public:
  virtual ~TSpotInsertPeer() = default;
  // The active radio; null without a radio pair.
  virtual TTrxData* ActiveRadio() = 0;
  // The Shift key is held right now.
  virtual bool ShiftHeld() const = 0;
  // `BeforeInsertSpotChangeFreq` of the main form: the radio-state callback
  // ignores the frequency reports the tuning causes.
  virtual void SetBeforeInsertSpotChangeFreq(bool On) = 0;
  // Releases the program's frequency lock.
  virtual void UnlockFreq() = 0;
  // View options of the cluster window: switch split, RIT and XIT off after
  // tuning; put the comment into the entry's Info field.
  virtual bool ClearSplitAfterTuning() const = 0;
  virtual bool InsertInfoFromSpot() const = 0;
  // The call into the QSO entry with its frequency, taking the focus,
  // marked as coming from a spot.
  virtual void SetQSOEntryCallData(const QString& Call, quint64 FreqHz) = 0;
  // The QSO entry is open and the contest window is not.
  virtual bool EntryTakesFields() const = 0;
  // A field of the QSO entry by log field index (13 Info, 14 Via, 20 IOTA).
  virtual void SetEntryField(int LogField, const QString& Text) = 0;
};
// The peer every insertion asks (null: spots are dropped). It outlives the
// insertions; one is set at start-up.
void SetSpotInsertPeer(TSpotInsertPeer* Peer);

constexpr int cSpotPollMs = 10;
constexpr int cSpotTuneTimeoutMs = 3000;
constexpr int cSpotModePauseMs = 250;

struct TSpotToInsert {
  QString Call;
  QString Info;
  qint64 FreqHz = 0;
  QString Mode;
  bool GoToFreq = false;
};

// One spot insertion; deletes itself when done.
class TIsertSpotThread : public QObject {
  Q_OBJECT

public:
  TIsertSpotThread(TSpotToInsert Spot, TSpotInsertPeer& Peer);
  void Start();

signals:
  void Finished();

private:
  enum TStep { stFreq, stMode, stPause };
  std::vector<TStep> Steps(const TTrxData& Radio) const;
  bool SkipTuning(const TTrxData* Radio) const;
  void NextStep();
  void FreqStep(TTrxData& Radio);
  void PollFreq();
  void ModeStep(TTrxData& Radio);
  void AfterTuning();
  void FillEntry();

  TSpotToInsert FSpot;
  TSpotInsertPeer& FPeer;
  std::vector<TStep> FSteps;
  size_t FNext = 0;
  QTimer* FPollTimer;
  QElapsedTimer FPolling;
};

// Starts an insertion unless the program is not running, no peer is set or
// one is running; false when the spot was dropped.
bool InsertSpot(const QString& Call, const QString& Info, qint64 FreqHz, const QString& Mode, bool GoToFreq);
// An insertion is running.
bool SpotInsertionRunning();
