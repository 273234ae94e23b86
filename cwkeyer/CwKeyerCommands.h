#pragma once
// The commands of the CW keying server and its two radios: each radio's port
// record with its open line, its send thread and the time limit of a line
// keyed by CW_ON. Commands arrive as texts on the main thread; errors are
// reported through MSG, which the program sends to standard error and its
// log. Main thread only.

#include "cwkeyer/CWSendThread.h"
#include "station/CWPTTPort.h"

#include <QString>
#include <QTimer>

#include <array>
#include <functional>
#include <memory>

class TCWLine;
class TCWMapBuffer;

class TCwKeyerCommands {
public:
  // The descriptor the main program passed under a number, now ours; -1
  // when none came.
  using TTakeDescriptor = std::function<int(quint32 Number)>;
  // Opens the line of a filled record (see OpenCWLine).
  using TLineOpener = std::function<std::shared_ptr<TCWLine>(const TCWPTTData& Data, int Fd, QString& Error)>;

  // A line keyed by CW_ON is released after this time, so a main program
  // that never sends CW_OFF cannot hold the transmitter on.
  static constexpr int DefaultCWOnLimitMs = 120000;

  TCwKeyerCommands(TCWMapBuffer* Buffer, TTakeDescriptor TakeDescriptor, TLineOpener LineOpener,
                   int CWOnLimitMs = DefaultCWOnLimitMs);
  ~TCwKeyerCommands();
  TCwKeyerCommands(const TCwKeyerCommands&) = delete;
  TCwKeyerCommands& operator=(const TCwKeyerCommands&) = delete;

  // Carries out one command text; texts that match nothing are ignored.
  void Command(const QString& Text);
  // The main program closed the passed port Number: the radio keying
  // through it stops and its record is reset.
  void ClosePassedPort(quint32 Number);
  // Stops every send thread and keys every line off (the main program is
  // gone, or the server ends).
  void Shutdown();

  const TCWPTTData& PortData(int Radio) const { return RadioOf(Radio).Data; }
  TCWSendThread* SendThread(int Radio) const { return RadioOf(Radio).Thread.get(); }

private:
  struct TRadio {
    TCWPTTData Data;
    std::shared_ptr<TCWLine> Line;
    std::unique_ptr<TCWSendThread> Thread;
    QTimer CWOnLimit;
  };

  TRadio& RadioOf(int Radio) { return FRadios[Radio == 1 ? 0 : 1]; }
  const TRadio& RadioOf(int Radio) const { return FRadios[Radio == 1 ? 0 : 1]; }
  // "1" is radio 1, anything else radio 2.
  TRadio& RadioOf(const QString& Part) { return RadioOf(Part == QLatin1String("1") ? 1 : 2); }

  bool SetupCommand(const QString& Text);
  void SetupComPort(TRadio& Radio, const QString& Number, const QString& Line);
  void SetupOmniRig(TRadio& Radio, const QString& Version, const QString& Line);
  void SetupLPT(TRadio& Radio, const QString& Port, const QString& Pin);
  void OpenLine(TRadio& Radio, int Fd);
  void ClosePort(TRadio& Radio);
  void StartCW(TRadio& Radio, const QString& Text);
  void StopCW(TRadio& Radio);
  void KeyLine(TRadio& Radio, bool On);
  void ReportPortError(TRadio& Radio, const QString& Cause);

  TCWMapBuffer* FBuffer;
  TTakeDescriptor FTakeDescriptor;
  TLineOpener FLineOpener;
  std::array<TRadio, 2> FRadios;
};

// The number in Text, 0 when it is not one (the command fields).
int CommandField(const QString& Text);
