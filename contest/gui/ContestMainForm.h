#pragma once
// `TContestMainForm`, "Contest Window": the operator types a call and sees at
// once whether it is a dupe, which multipliers it brings and the exchange
// the station is expected to send; Enter logs the QSO with its exchange,
// points and multipliers. One instance; the logic lives in
// contest/ContestMain.h, the configuration in contest/ContestSession.h.
// Main thread only.

#include "contest/ContestCallInfo.h"
#include "contest/ContestMain.h"
#include "contest/ContestOperatingAids.h"
#include "contest/ContestSession.h"

#include <QMainWindow>

#include <memory>

class QAction;
class QComboBox;
class QSpinBox;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QMenu;
class TColorButtonQZ;
class TQZIniFile;
class TStringGridQZ;

// What the contest window asks of the program around it; app/ implements
// it. Main thread.
class TContestWindowPeer {
public:
  virtual ~TContestWindowPeer() = default;
  // The active radio's bands, frequencies (Hz) and mode; false when there
  // is no radio.
  virtual bool ActiveRadio(TContestQSO& Radio) = 0;
  // The radio's mode group ("CW", "PHONE", "DIGITAL").
  virtual QString ModeGroup() = 0;
  // The CW window's speed (0 while it is closed), and whether the active
  // radio keys through a WinKeyer whose speed knob rules.
  virtual int CWSpeed() = 0;
  virtual bool SpeedKnobInUse() = 0;
  // Where function-key macros go.
  virtual TContestMacroSinks& MacroSinks() = 0;
  // The CW macro file the Enter/Space mode's texts live in; may be null.
  virtual TQZIniFile* CWMacroFile() = 0;
  // The program's value dialog: idOK with Result, else idCancel.
  virtual int InputValue(const QString& Caption, const QString& Info, double Value, double MinValue, double MaxValue,
                         double Increment, double& Result) = 0;
  // "New Contest": the main window's new/open log database command; false
  // when the operator cancelled it.
  virtual bool NewLogDatabase() = 0;
  // The main window's key handling (hot keys, the CW window's Enter/Space
  // sending); true when it took the key.
  virtual bool MainKeyDown(const QKeyEvent& Event) = 0;
  // Puts the layout-independent key filter (TLatinKeyMode) on an editor.
  virtual void InstallKeyFilter(QWidget* Editor, int Mode) = 0;
};

class TContestMainForm : public QMainWindow, public TContestView {
  Q_OBJECT

public:
  // ProgramFolder holds Contests/ with the plug-ins.
  TContestMainForm(TContestLogPeer& Log, TContestWindowPeer& Peer, QString ProgramFolder, QWidget* Parent = nullptr);
  ~TContestMainForm() override;

  // Opens the configuration named by [ContestModule] LastContest with its
  // log; the window's show runs it once.
  void OpenLastContest();
  TContestMain& Contest() { return FContest; }
  TContestSession& Session() { return FSession; }

  // ---- The QSO flow
  void CallContestEditChange();
  void RcvN1ContestEditChange();
  void ClearContestQSO();
  void AppendQSOInLog();
  void RecalculateContest();
  void SetQSONumber(int Value);
  QString GetSendNrStr();
  QString SetNumberFormat(const QString& Text) const;
  // The status shown for the call now in the call edit.
  quint32 ShownStatus() const { return FShownStatus; }
  // Follows the active radio's band and mode into the boxes.
  void FollowActiveRadio();
  // The active radio changed band or mode (the main window's radio
  // notifications): boxes, band-change rule, status and grid follow.
  void BandChangeProc();
  void ModeChangeProc();
  // The operator chose a band or mode in the boxes: the radio follows.
  void BandBoxContestChange();
  void ModeBoxContestChange();
  // Chooses a contest band and mode as the operator would in the boxes;
  // false when either is not the contest's.
  bool ChooseBandMode(const QString& Band, const QString& Mode);

  // ---- The multiplier grid
  void InitMultGrid();
  void ClearMultGrid();
  void ShowMultGrid();
  // The marker shown for a band and mode (indices of the boxes).
  QString MultGridMarker(int Band, int Mode) const;
  // True in CQ (run) mode, false in search and pounce.
  bool CQMode = false;

  // ---- Other windows acting on this one
  // A key of another window (the CW window, the digital terminal): F1 ...
  // F12 send the contest macros, Shift+Enter logs. True, with Key 0, when
  // it was taken.
  bool ContestKeyDown(int& Key, Qt::KeyboardModifiers Shift);
  void SetContestCall(const QString& Call);
  void SetReceivedNr(const QString& Text);
  void FocusCallEdit();
  // The first received edit with its text selected.
  void FocusReceivedEdit();

  // ---- Function keys
  // Captions, fonts and colours of the twelve buttons for the modifier
  // keys Mods.
  void SetButtonCaption(quint32 Mods);
  // Sends the macro of button Number (1 ... 12) by the mode group.
  void F_ButtonClick(int Number);
  // The CQ/SP toggle.
  void CQModeContestButtonClick();
  // The macro editor of button Number, titled by the mode group and the
  // CQ mode; the captions follow its changes.
  void EditButtonMacro(int Number);
  // The macro text of button Number for the modifier keys held: what it
  // sends, and its hint.
  QString ButtonMacroText(int Number) const;
  // The CW window's speed, shown without being sent back to it.
  void ShowCWSpeed(int Speed);
  void ContestSpeedEditChange();

  // ---- Options
  // Checking asks for the interval and switches the main window's grab
  // focus on; cancelling the interval unchecks the item again.
  void GrabFocusMenuClick(bool Checked);
  // Inactive edits are drawn darkened while "Shadow not active fields" is
  // checked; the report edits show as their items say.
  void ApplyShading();
  void ApplyReportVisibility();

  // ---- Menu commands
  void NewContestMenuClick();
  void OpenContestMenuClick();
  void SetupContestMenuClick();
  void SetQSONumberMenuClick();
  void SetupESModeMenuClick();
  void SendSpotMenuClick();

  // ---- Controls (named as the program knows them)
  QLineEdit* CallContestEdit;
  QLabel* CallContestLabel;
  QLineEdit* RSTSContestEdit;
  QLineEdit* SendContestNEdit;
  QLineEdit* RSTRContestEdit;
  QLineEdit* RcvN1ContestEdit;
  QLineEdit* RcvN2ContestEdit;
  QLineEdit* NoteEditContest;
  QLabel* InfoLabel;
  QComboBox* BandBoxContest;
  QComboBox* ModeBoxContest;
  QLabel* StatusPanels[4];
  TStringGridQZ* MultsGrid;
  TColorButtonQZ* ContestButtons[12];
  TColorButtonQZ* CQModeContestButton;
  QSpinBox* ContestSpeedEdit;
  QAction* GrabFocusMenu;
  QAction* ShadowFieldsMenu;
  QAction* RSTRVisibleMenu;
  QAction* RSTSVisibleMenu;
  QAction* ShowButtonHintMenu;
  QAction* ESModeMenu;
  QAction* AutoClearCallFieldMenu;
  QAction* AutoInsertCallToSpotMenu;

  // ---- TContestView
  void SetContestCaption(const QString& Caption) override;
  void FillModeBox(const QStringList& Modes) override;
  void FillBandBox(const QStringList& Bands) override;
  void SetExchangeLabels(const QString& Sent, const QString& Rcv1, const QString& Rcv2) override;
  void ContestOpenedInView() override;

signals:
  // The operator chose a band: the active radio goes to the band's
  // remembered frequency (its lower edge when none); or a mode: the radio
  // takes it at its transmit frequency.
  void BandChosen(const QString& Band);
  void ModeChosen(const QString& Mode);
  // The results changed: the score and worked-mults windows follow;
  // Rebuild when a contest was opened (its kinds may differ).
  void ResultsChanged(bool Rebuild);
  // The operator set the CW speed in the speed box.
  void CWSpeedChosen(int Speed);
  // The main window's grab-focus-on-tuning behaviour and its interval.
  void GrabFocusChanged(bool On, int IntervalMs);
  // A hot-key command of the main window: "Send spot via Telnet" (81), the
  // rotator's short (40) and long path (41).
  void MainHotKeyChosen(int IdHotKey);
  // "Auto insert call to spot": a logged call, for a local spot at its
  // transmit frequency.
  void CallLoggedForSpot(const QString& Call, const QString& Mode, quint64 FreqHz);
  // The window is gone while the program goes on: the everyday log comes
  // back and the spot machine reconnects.
  void Closed();

protected:
  bool eventFilter(QObject* Watched, QEvent* Event) override;
  void showEvent(QShowEvent* Event) override;
  void closeEvent(QCloseEvent* Event) override;

private:
  void BuildControls();
  void BuildMenu();
  void ShowStatus(quint32 Status);
  void SetCallColour(quint32 Status);
  void PutExpectedExchange(const QString& Text);
  void ClearCall();
  void DeleteLastQSO();
  bool FormKeyDown(QObject* Watched, const QKeyEvent& Event);
  bool MoveOnSpace(QObject* Watched);
  TContestQSO QSOFromFields();
  QString ReceivedText() const;
  bool TwoReceivedParts() const;
  // The plug-in's check code (0 accepted) of the received edits for Call.
  int ExchangeVerdict(const QString& Call);
  void ShowError(const QString& Text);
  void MultGridCellClicked(int Row, int Column);
  void ShowMultGridCells(const TMultGridCells& Cells);
  void RefreshResults(bool Rebuild);
  void StartCallInfo(const QString& Call);
  void ShowCallInfo(const QString& Call, const TContestCallInfo& Info);
  bool ActiveRadio(TContestQSO& Radio) const;
  void AfterRadioChange();
  // Announces the box's choice (Chosen) for the radio and shows where the
  // radio went.
  void ApplyBoxToRadio(QComboBox* Box, void (TContestMainForm::*Chosen)(const QString&),
                       QString TContestQSO::*RadioValue);
  void BuildButtons(QLayout* Layout);
  QAction* AddCheckItem(QMenu* Menu, const char* Name, const QString& Caption);
  // The edits that shade while inactive.
  QList<QLineEdit*> ShadedEdits() const;
  void ApplyGrabFocus(bool On);
  int ButtonNumber(const QObject* Watched) const;
  bool ButtonMouseEvent(int Number, QEvent* Event);
  QString MacroSection() const;
  QString ModeGroup() const;
  int BandChangeRule() const;

  TContestWindowPeer& FPeer;
  QString FProgramFolder;
  TContestSession FSession;
  TContestMain FContest;
  QLabel* FSentLabel;
  QLabel* FRcv1Label;
  QLabel* FRcv2Label;
  QLabel* FRSTSLabel;
  QLabel* FRSTRLabel;
  QStringList FCurrentQSOMults;
  int FCurrentQSOPoints = 0;
  quint32 FShownStatus = ccsErrorBandMode;
  // The check code of the received exchange shown; 0 while it is accepted.
  int FRefusedCode = 0;
  bool FOpened = false;
  // INI/ContestMacros.ini of the data folder, from the first show.
  std::unique_ptr<TQZIniFile> FMacroFile;
  int FMacroButtonWindow = -1;
  // Read by the information thread; changed only while none runs.
  TContestInfoSources FInfoSources;
  std::unique_ptr<TContestInfoRunner> FInfoRunner;
  bool FInClear = false;
};
