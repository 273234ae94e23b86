#pragma once
// The voice keyer's logic: voice macros (file names separated by line
// breaks or ";", with [TX], [RX] and the other macro commands between them)
// played one file after the other on the transmit sound device, recording
// from the receive device, and the automatic CQ that repeats one file at an
// interval counted from the end of the file. A step that cannot play (no
// device, missing or broken file, player error) ends the macro and switches
// transmit off, so the radio never stays keyed. The window (station/gui/
// VoiceForm) shows its state and feeds it the keys. Main thread only.

#include "station/WavePlayer.h"

#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>

class TMacroContext;
class TQZIniFile;

inline const QString VoiceMacrosSection = QStringLiteral("VoiceMacros");

// The voice macro file: the main form's, or one opened from the main
// settings (MacrosFiles/VoiceMacros, a bare name in INI/) when there is none.
TQZIniFile* VoiceMacroFile(const TMacroContext& Macros);
// The file name the main settings give it.
QString VoiceMacroFileName();
// The wait after switching to transmit, ms (TXDelay, default 0).
int VoiceTXDelay(const TQZIniFile& MacroFile);
// Switches the active radio to transmit or receive; nothing without radio.
void SetActiveTxOn(bool On);
// Where recordings and bare macro file names live: DATA folder's VoiceMacros/.
QString VoiceMacrosFolder();
// Name with ".wav" added when it has no extension and the VoiceMacros
// folder when it has no folder.
QString VoiceFilePath(const QString& Name);

class TVoiceKeyer : public QObject {
public:
  // Macros: what its macro commands act on and where its macro file is;
  // it outlives the keyer.
  explicit TVoiceKeyer(TMacroContext& Macros, QObject* Parent = nullptr);
  ~TVoiceKeyer() override;

  TQZIniFile* MacroFile() const { return VoiceMacroFile(FMacros); }

  // Told whenever playing, recording or the automatic CQ starts or ends.
  std::function<void()> OnStateChanged;
  // Position and level while playing or recording; 0, 0 at the end.
  std::function<void(qint64 PositionMs, int Level)> OnLevel;
  // The length of the file about to play, ms.
  std::function<void(qint64 LengthMs)> OnLength;

  // Device indexes in the output and input lists (-1: none chosen).
  int OutputDevice = -1;
  int InputDevice = -1;

  // Plays the rest of the macro text from its next step.
  void PlayNextVoiceStep();
  // Plays one file unless already playing; false, after a message, when it
  // cannot.
  bool PlayFileForMacros(const QString& FileName);
  // A function key (1 ... 12) with the modifier keys held.
  void FunctionKey(int Number, quint32 Mods);
  // Stops playing and recording, automatic CQ off, plays the ESC macro's
  // first step and switches to receive.
  void Escape(quint32 Mods);
  // Starts a macro text ("[LF]" taken as line breaks).
  void StartMacro(const QString& Text);

  bool StartRecord(const QString& FileName);
  void StopRecord();

  bool AutoCQ() const { return FAutoCQ; }
  void SetAutoCQ(bool Value);
  // One automatic CQ: plays FileForAutoCQ and waits the interval again.
  void AutoCQTimerStep();

  bool Playing() const { return AudioPlayer.Playing(); }
  bool Recording() const { return AudioRecorder.Recording(); }
  // "ReruzEZ", with the automatic CQ state when it runs.
  QString Caption() const;

  QString CurrentMacrosStr;
  TWavePlayer AudioPlayer;
  TWaveRecorder AudioRecorder;
  QTimer AutoCQTimer;

  // Format of new recordings.
  static TWaveFormat RecordFormat() { return {44100, 1, 16}; }

private:
  TMacroContext& FMacros;
  void PlayerActivate();
  void PlayerDeactivate();
  void StateChanged();
  void AbortMacro();

  bool FAutoCQ = false;
};
