#pragma once
// `TContestMultForm`, "Worked Mults": one frame per multiplier kind of the
// open contest, each listing the values worked on the band and mode chosen
// in its boxes (by default the radio's). The lists are read on a worker
// thread from the worked tables under the contest lock; the results come
// back to the main thread by a queued call that does nothing once the
// window is gone, so closing never waits for a repaint. Main thread only,
// except the worker.

#include <QWidget>

#include <thread>
#include <vector>

class QComboBox;
class QLabel;
class QVBoxLayout;

// What the worked-mults window asks of the program; app/ implements it.
class TContestMultPeer {
public:
  virtual ~TContestMultPeer() = default;
  // The active radio's transmit band and mode; false without a radio.
  virtual bool ActiveBandMode(QString& Band, QString& Mode) = 0;
};

// One kind's frame: its name, band and mode boxes, and the painted list.
class TContestMultFrame : public QWidget {
public:
  TContestMultFrame(int Kind, const QString& MultName, QWidget* Parent);
  void InitBandModesComboBox(const QStringList& Bands, const QStringList& Modes);
  // Selects Band and Mode (no selection where the boxes lack them).
  void SelectBandMode(const QString& Band, const QString& Mode);
  int Kind() const { return FKind; }

  QLabel* MultNameLabel;
  QComboBox* BandComboBox;
  QComboBox* ModeComboBox;
  QWidget* MultPanel;
  // The values shown.
  QStringList MultsStr;

protected:
  bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
  void PaintMults();
  const int FKind;
};

class TContestMultForm : public QWidget {
public:
  explicit TContestMultForm(TContestMultPeer& Peer, QWidget* Parent = nullptr);
  ~TContestMultForm() override;

  // One frame per kind of the open contest, then BandModeChangeProc.
  void CreateFrames();
  void ClearFrames();
  // Every frame follows the active radio and is refilled.
  void BandModeChangeProc();
  // Refills every frame on the worker thread.
  void GetMultsList();

  std::vector<TContestMultFrame*> ContestMultFrames;

protected:
  void showEvent(QShowEvent* Event) override;

private:
  // A frame's kind, band and mode, read on the main thread for the worker.
  struct TRequest {
    int Kind;
    QString Band, Mode;
  };
  std::vector<TRequest> Requests() const;
  void ShowLists(unsigned Generation, const std::vector<QStringList>& Lists);
  void JoinWorker();

  TContestMultPeer& FPeer;
  QWidget* FormPanel;
  QVBoxLayout* FFramesLayout;
  std::thread FWorker;
  // Results of an older set of frames are dropped.
  unsigned FGeneration = 0;
};

void RegisterContestMultForm(TContestMultPeer& Peer);
