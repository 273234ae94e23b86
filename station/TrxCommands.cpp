// The commands through which the rest of the system sets one radio
// (`TTrxData`): frequencies, mode, split, RIT, XIT, VFO, transmit, tune,
// custom commands, split offset, audio carrier and mode source. Each turns
// the logbook's view into the radio's terms and hands it to the back end;
// the result comes back as a reading. Main thread.

#include "station/TrxCommands.h"

#include "Utils/IniFile.h"
#include "Utils/MessageBox.h"
#include "Utils/ProgramSettings.h"
#include "Utils/ThreadHelper.h"
#include "station/CWPTTLines.h"
#include "station/RigCommands.h"
#include "station/Trx.h"
#include "station/TrxFreq.h"
#include "station/WinKey2.h"
#include "station/bandplan/BandModeFunctionUnit.h"

#include <array>
#include <utility>

namespace {

constexpr quint64 SSBUpperFromHz = 10000000;
constexpr qint64 TuneModeWaitMs = 3000;
constexpr qint64 TuneKeyDelayMs = 250;

// The radio mode in force when the last tune began; one for both radios.
quint32 TuneModeTrx = StateUnknown;

// The CW lines that the CW keying server keys for a tune.
bool KeyedByCWServer(TCWPTTPortType Type)
{
  return Type == cwpttCOMPort || Type == cwpttLPTPort || Type == cwpttLPTVrel || Type == cwpttRadioPort;
}

}  // namespace

quint32 ModeNameToTrxMode(const QString& Mode, quint64 inFreq)
{
  static const std::array<std::pair<const char*, quint32>, 8> FixedModes = {{
      {"CW", ParamBit(pmCW_U)},
      {"CWR", ParamBit(pmCW_L)},
      {"USB", ParamBit(pmSSB_U)},
      {"LSB", ParamBit(pmSSB_L)},
      {"RTTY", ParamBit(pmDIG_U)},
      {"RTTYL", ParamBit(pmDIG_L)},
      {"AM", ParamBit(pmAM)},
      {"FM", ParamBit(pmFM)},
  }};
  for (const auto& [name, word] : FixedModes) {
    if (Mode == QLatin1String(name)) {
      return word;
    }
  }
  if (Mode == QLatin1String("SSB")) {
    return inFreq >= SSBUpperFromHz ? ParamBit(pmSSB_U) : ParamBit(pmSSB_L);
  }
  return GetTrxModeForMode(Mode, double(inFreq) / 1000000.0);
}

QList<QByteArray> CustomCommandPieces(const QByteArray& Command, const QByteArray& Deliver)
{
  if (Command.isEmpty()) {
    return {};
  }
  if (Deliver.isEmpty()) {
    return {Command};
  }
  QList<QByteArray> pieces;
  qsizetype start = 0;
  for (qsizetype found = Command.indexOf(Deliver); found >= 0; found = Command.indexOf(Deliver, start)) {
    pieces.append(Command.mid(start, found - start));
    start = found + Deliver.size();
  }
  if (start < Command.size()) {
    pieces.append(Command.mid(start));
  }
  return pieces;
}

// ---- Frequencies

void TTrxData::ConvertSetFreq(quint64 Freq, bool IsRx)
{
  quint64 radio = 0;
  bool valid = false;
  try {
    const TFreqConversion conversion{TransverterFreq, FCarrierFreq, FDigitalFreqOffset, DigitalInUse(), LSB()};
    valid = RadioFreqFromShown(conversion, Freq, radio);
  } catch (const std::exception& E) {
    const QString crlf = QStringLiteral("\r\n");
    MSG(QStringLiteral("Freq = ") + QString::number(qint64(Freq) - qint64(TransverterFreq) * 1000) + crlf +
            QStringLiteral("TransverterFreq = ") + QString::number(TransverterFreq) + crlf +
            QStringLiteral("FCarrierFreq = ") + QString::number(FCarrierFreq) + crlf +
            QStringLiteral("FDigitalFreqOffset = ") + QString::number(FDigitalFreqOffset) + crlf +
            QString::fromLocal8Bit(E.what()),
        QStringLiteral("Error ConvertSetFreq!"));
    valid = RadioFreqFromShown(TFreqConversion{TransverterFreq}, Freq, radio);
  }
  // A shown frequency below the offsets has no radio frequency: nothing is sent.
  if (!valid) {
    return;
  }
  const TSetFreqState state{UsedFREQ, FSplitOn, FVfo, FFreqA_Writeable, FFreqB_Writeable};
  SetFreqOnBackEnd(radio, SetFreqParam(state, IsRx));
}

// The parameter decides only for back ends with separate VFO commands.
void TTrxData::SetFreqOnBackEnd(quint64 RadioFreq, TRigParam Param)
{
  FBackEnd->SetFreq(RadioFreq, Param, FSpotClickFreq);
  ReadAfterCommand();
}

// A back end without a thread of its own is read right after each command;
// the others report through CATParamsChanged.
void TTrxData::ReadAfterCommand()
{
  if (!FBackEnd->Has(rcPolled)) {
    ReGetDataFromCAT();
  }
}

// ---- Mode

void TTrxData::SetTrxMode(quint32 Value)
{
  if (Value == StateUnknown) {
    return;
  }
  FBackEnd->SetMode(Value);
  ReadAfterCommand();
}

void TTrxData::SetModeName(const QString& Mode, quint64 inFreq)
{
  SetTrxMode(ModeNameToTrxMode(Mode, inFreq));
  if (FModeFrom == mfManual && FModeName != Mode) {
    FModeName = Mode;
    if (AppState.load() == asRunning) {
      emit DataChanged(this, tdcMode);
    }
  }
}

// ---- Split, RIT, XIT, VFO: each back end takes those it has commands for.

void TTrxData::SetSplitOn(bool Value)
{
  FBackEnd->SetSplit(Value);
  ReadAfterCommand();
}

void TTrxData::SetRitOn(bool Value)
{
  FBackEnd->SetRit(Value);
  ReadAfterCommand();
}

void TTrxData::SetXitOn(bool Value)
{
  FBackEnd->SetXit(Value);
  ReadAfterCommand();
}

void TTrxData::SetVfo(quint32 Value)
{
  FBackEnd->SetVfo(Value);
  ReadAfterCommand();
}

// VFO B (the second receiver) to VFO A plus the offset, then split A/B.
void TTrxData::SetSplitFreq(qint32 FreqSplit)
{
  FBackEnd->SetSplitFreq(FreqSplit);
  SetVfo(ParamBit(pmVfoAB));
}

// ---- Transmit

// A PTT line of its own (serial, parallel, OmniRig) is keyed by the port
// routines.
void TTrxData::SetTxOn(bool Value)
{
  if (PTTviaCAT()) {
    SetTxOnCAT(Value ? ParamBit(pmTx) : ParamBit(pmRx));
  } else if (FPTTData.Opened) {
    SetCWPTTLine(FPTTData, Value);
  }
}

// A radio that does not report its transmit state is shown the new one at
// once where its back end echoes it.
void TTrxData::SetTxOnCAT(quint32 Word)
{
  if (FNotCheckRxTX && FBackEnd->Has(rcTxEcho)) {
    ReadingWithTx(Word);
  }
  FBackEnd->SetTx(Word);
  ReadAfterCommand();
}

void TTrxData::ReadingWithTx(quint32 TxWord)
{
  TRadioReading reading;
  if (FBackEnd->ReadWithTx(TxWord, reading)) {
    LogReading(reading);
  }
}

// ---- Tune

void TTrxData::SetTune(bool Value)
{
  if (Value) {
    TuneOn();
  } else {
    TuneOff();
  }
}

int TTrxData::TuneType() const
{
  return FCATSetupFile ? FCATSetupFile->ReadInteger(QStringLiteral("Tune"), QStringLiteral("Type"), 0) : 0;
}

void TTrxData::TuneOn()
{
  FTune = true;
  TuneModeTrx = FModeTrx;
  const int type = TuneType();
  if (type == 2) {
    const QString start =
        FCATSetupFile->ReadString(QStringLiteral("Tune"), QStringLiteral("StartCommandCAT"), QString());
    SendCustomCommand(start.toUtf8(), QByteArrayLiteral("|"));
    return;
  }
  if (type == 0 && TunesByCommand()) {
    FBackEnd->Tune(true);
    return;
  }
  const bool cwLine = type == 0 && (KeyedByCWServer(FCWData.PortType) || FCWData.PortType == cwpttOmniRig ||
                                    FCWData.PortType == cwpttOmniRig_v2 || FWinKey);
  SetModeAndWait(cwLine ? ParamBit(pmCW_U) : ParamBit(pmFM));
  SetTxOn(true);
  if (cwLine) {
    SleepPrecise(TuneKeyDelayMs);
    // An OmniRig CW line is keyed by the port routines, not by the server.
    if (KeyedByCWServer(FCWData.PortType)) {
      SendToCWServer(QStringLiteral("CW_ON") + QString::number(FNumberRadio));
    } else if (FWinKey) {
      FWinKey->Tune(true);
    }
  }
}

void TTrxData::TuneOff()
{
  FTune = false;
  if (TuneType() == 2) {
    const QString stop = FCATSetupFile->ReadString(QStringLiteral("Tune"), QStringLiteral("StopCommandCAT"), QString());
    SendCustomCommand(stop.toUtf8(), QByteArrayLiteral("|"));
  } else if (TuneType() == 0 && TunesByCommand()) {
    FBackEnd->Tune(false);
  } else {
    if (KeyedByCWServer(FCWData.PortType)) {
      SendToCWServer(QStringLiteral("CW_OFF") + QString::number(FNumberRadio));
    } else if (FWinKey) {
      FWinKey->Tune(false);
    }
    SetTxOn(false);
  }
  // Restored once: a later tune off (every port opening does one) must not
  // set the radio back to a mode of long ago.
  SetTrxMode(std::exchange(TuneModeTrx, StateUnknown));
}

bool TTrxData::TunesByCommand() const
{
  return FBackEnd->Has(rcTuneCommand);
}

void TTrxData::SetTrxFreqRxFromSpot(quint64 Value)
{
  FSpotClickFreq = true;
  SetTrxFreqRx(Value);
  FSpotClickFreq = false;
}

void TTrxData::SetModeAndWait(quint32 Mode)
{
  SetTrxMode(Mode);
  const QString group = ModeGroupName(Mode);
  WaitUntil(TuneModeWaitMs, [this, &group] { return ModeGroupName(FModeTrx) == group; });
}

// ---- Custom commands

void TTrxData::SendCustomCommand(const QByteArray& Command, const QByteArray& Deliver)
{
  for (const QByteArray& piece : CustomCommandPieces(Command, Deliver)) {
    SendCustomPiece(piece);
  }
}

// Sent as it is, no reply awaited.
void TTrxData::SendCustomPiece(const QByteArray& Piece)
{
  FBackEnd->SendCustom(Piece);
}

// ---- Carrier and mode source

void TTrxData::SetCarrierFreq(quint32 Value)
{
  if (Value == FCarrierFreq) {
    return;
  }
  FCarrierFreq = Value;
  if (AppState.load() == asRunning) {
    ReGetDataFromCAT();
  }
}

void TTrxData::SetModeFrom(TModeFrom Value)
{
  if (Value == FModeFrom) {
    return;
  }
  FModeFrom = Value;
  if (TQZIniFile* view = ViewIniFile()) {
    view->WriteInteger(CATSection(), QStringLiteral("ModeFrom"), Value);
  }
}
