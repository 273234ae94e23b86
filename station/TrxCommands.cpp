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
#include "station/Flrig.h"
#include "station/Hamlib.h"
#include "station/OmniRig.h"
#include "station/Rig.h"
#include "station/WinKey2.h"
#include "station/TCI.h"
#include "station/Trx.h"
#include "station/TrxFreq.h"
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

// flrig's parameter element for one value (such as "<i4>1</i4>").
QString FlrigParams(const QString& Value)
{
  return QStringLiteral("<params><param><value>") + Value + QStringLiteral("</value></param></params>");
}

void SendToCWServer(const QString& Command)
{
  if (TrxHooks().SendToCWServer) {
    TrxHooks().SendToCWServer(Command);
  }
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

// The parameter decides only for back ends with separate VFO commands; a
// radio without CAT and Hamlib take every frequency alike.
void TTrxData::SetFreqOnBackEnd(quint64 RadioFreq, TRigParam Param)
{
  switch (CATType) {
    case ctNoRadio:
      NoRadioData.Freq = NoRadioData.FreqA = NoRadioData.FreqB = RadioFreq;
      GetDataFromNoRadio();
      break;
    case ctRovAD:
      if (!FRovAD) {
        break;
      }
      if (Param == pmFreqA) {
        FRovAD->SetFreqA(RadioFreq);
      } else if (Param == pmFreqB) {
        FRovAD->SetFreqB(RadioFreq);
      } else {
        FRovAD->SetFreq(RadioFreq);
      }
      break;
    case ctHamlib:
      if (FHamlib) {
        FHamlib->AddCommandToHamlib(QStringLiteral("F ") + QString::number(RadioFreq));
      }
      break;
    case ctOmniRig:
      if (FOmniRig) {
        // OmniRig takes 32-bit frequencies.
        const qint32 hz = qint32(RadioFreq);
        if (Param == pmFreqA) {
          FOmniRig->SetFreqA(hz);
        } else if (Param == pmFreqB) {
          FOmniRig->SetFreqB(hz);
        } else {
          FOmniRig->SetFreq(hz);
        }
      }
      break;
    case ctTCI:
      // A spot click may centre the panorama on the spot instead of only
      // moving the receiver within it.
      if (FTCI && Param != pmFreqB && FSpotClickFreq && FTCI->SetCenterPanorama) {
        FTCI->Align(RadioFreq);
      } else if (FTCI) {
        FTCI->AddCommandToTCI(Param == pmFreqB ? QStringLiteral("vfo") : QStringLiteral("VFO"),
                              (Param == pmFreqB ? QStringLiteral("1,") : QStringLiteral("0,")) +
                                  QString::number(RadioFreq));
      }
      break;
    case ctFlrig:
      if (FFlrig) {
        FFlrig->AddCommandToFlrig(Param == pmFreqB ? QStringLiteral("rig.set_vfoB") : QStringLiteral("rig.set_vfoA"),
                                  FlrigParams(QStringLiteral("<double>") + QString::number(RadioFreq) +
                                              QStringLiteral("</double>")));
      }
      break;
    default:
      break;
  }
}

// ---- Mode

void TTrxData::SetTrxMode(quint32 Value)
{
  if (Value == StateUnknown) {
    return;
  }
  switch (CATType) {
    case ctNoRadio:
      NoRadioData.ModeTrx = Value;
      GetDataFromNoRadio();
      break;
    case ctRovAD:
      if (FRovAD) {
        FRovAD->SetMode(Value);
      }
      break;
    case ctHamlib: {
      const QString mode = IntToMode(Value);
      // A word rigctld has no name for would only be refused.
      if (FHamlib && mode != QLatin1String("???")) {
        FHamlib->AddCommandToHamlib(QStringLiteral("M ") + mode + QStringLiteral(" 0"));
      }
      break;
    }
    case ctOmniRig:
      if (FOmniRig) {
        FOmniRig->SetMode(Value);
      }
      break;
    case ctTCI:
      if (FTCI) {
        FTCI->AddCommandToTCI(QStringLiteral("MODULATION"), TTCI::IntToMode(Value));
      }
      break;
    case ctFlrig:
      if (FFlrig) {
        FFlrig->AddCommandToFlrig(QStringLiteral("rig.set_mode"), FlrigParams(FFlrig->IntToMode(Value)));
      }
      break;
    default:
      break;
  }
}

void TTrxData::SetModeName(const QString& Mode, quint64 inFreq)
{
  SetTrxMode(ModeNameToTrxMode(Mode, inFreq));
  if (FModeFrom == mfManual && FModeName != Mode) {
    FModeName = Mode;
    if (AppState.load() == asRunning && OnTrxDataChange) {
      OnTrxDataChange(this, tdcMode);
    }
  }
}

// ---- Split, RIT, XIT, VFO: a radio without CAT and the own serial engine
// take them, a TCI radio its three switches; Hamlib and flrig ignore them.

void TTrxData::SetSplitOn(bool Value)
{
  SetTCISwitch(QStringLiteral("SPLIT_ENABLE"), Value);
  SetStateWord(&TNoRadioData::SplitOn, &TRig::SetSplit, Value ? ParamBit(pmSplitOn) : ParamBit(pmSplitOff));
}

void TTrxData::SetRitOn(bool Value)
{
  SetTCISwitch(QStringLiteral("RIT_ENABLE"), Value);
  SetStateWord(&TNoRadioData::RitOn, &TRig::SetRit, Value ? ParamBit(pmRitOn) : ParamBit(pmRitOff));
}

void TTrxData::SetXitOn(bool Value)
{
  SetTCISwitch(QStringLiteral("XIT_ENABLE"), Value);
  SetStateWord(&TNoRadioData::XitOn, &TRig::SetXit, Value ? ParamBit(pmXitOn) : ParamBit(pmXitOff));
}

// A TCI radio's split, RIT or XIT switch.
void TTrxData::SetTCISwitch(const QString& Command, bool Value)
{
  if (CATType == ctTCI && FTCI) {
    FTCI->AddCommandToTCI(Command, Value ? QStringLiteral("true") : QStringLiteral("false"));
  }
}

// A split, RIT or XIT word: kept by a radio without CAT, commanded through
// the serial engine.
void TTrxData::SetStateWord(quint32 TNoRadioData::*Field, void (TRig::*Command)(quint32), quint32 Word)
{
  if (CATType == ctNoRadio) {
    NoRadioData.*Field = Word;
    GetDataFromNoRadio();
  } else if (CATType == ctRovAD && FRovAD) {
    (FRovAD.get()->*Command)(Word);
  }
}

void TTrxData::SetVfo(quint32 Value)
{
  if (CATType == ctNoRadio) {
    NoRadioData.Vfo = Value;
    GetDataFromNoRadio();
  } else if (CATType == ctRovAD && FRovAD) {
    SetVfoOnRovAD(Value);
  }
}

// A radio without a command to copy or swap its VFOs gets both frequencies
// set instead.
void TTrxData::SetVfoOnRovAD(quint32 Value)
{
  const bool writeable = (FRovAD->WriteableParams() & Value) != 0;
  const TRigData data = FRovAD->RigData();
  if (Value == ParamBit(pmVfoEqual) && !writeable) {
    FRovAD->SetFreqB(data.FreqA);
  } else if (Value == ParamBit(pmVfoSwap) && !writeable) {
    FRovAD->SetFreqA(data.FreqB);
    FRovAD->SetFreqB(data.FreqA);
  } else {
    FRovAD->SetVfo(Value);
  }
}

// VFO B (the second receiver) to VFO A plus the offset, then split A/B.
void TTrxData::SetSplitFreq(qint32 FreqSplit)
{
  if (CATType == ctRovAD && FRovAD) {
    const qint64 freqB = qint64(FRovAD->RigData().FreqA) + FreqSplit;
    if (freqB >= 0) {
      FRovAD->SetFreqB(quint64(freqB));
    }
  } else if (CATType == ctOmniRig && FOmniRig) {
    FOmniRig->SetFreqB(FOmniRig->FreqA() + FreqSplit);
  } else if (CATType == ctTCI && FTCI) {
    // The transmit channel's IF offset that puts it FreqSplit above receiver A.
    const TTCIData data = FTCI->TCIData();
    FTCI->AddCommandToTCI(QStringLiteral("IF"),
                          QStringLiteral("1,") + QString::number(qint64(data.DDS) + data.IF_A + FreqSplit));
  }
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

void TTrxData::SetTxOnCAT(quint32 Word)
{
  switch (CATType) {
    case ctNoRadio:
      NoRadioData.TxOn = Word;
      GetDataFromNoRadio();
      break;
    case ctRovAD:
      if (FRovAD) {
        if (FNotCheckRxTX) {
          ReadingWithTx(Word);
        }
        FRovAD->SetTx(Word);
      }
      break;
    case ctHamlib:
      if (FHamlib) {
        if (FNotCheckRxTX) {
          ReadingWithTx(Word);
        }
        FHamlib->AddCommandToHamlib(Word == ParamBit(pmTx) ? QStringLiteral("T 1") : QStringLiteral("T 0"));
      }
      break;
    case ctOmniRig:
      if (FOmniRig) {
        FOmniRig->SetTx(Word);
      }
      break;
    case ctTCI:
      if (FTCI) {
        FTCI->AddCommandToTCI(QStringLiteral("trx"),
                              Word == ParamBit(pmTx) ? QStringLiteral("true") : QStringLiteral("false"));
      }
      break;
    case ctFlrig:
      if (FFlrig) {
        if (FNotCheckRxTX) {
          ReadingWithTx(Word);
        }
        FFlrig->AddCommandToFlrig(QStringLiteral("rig.set_ptt"),
                                  FlrigParams(Word == ParamBit(pmTx) ? QStringLiteral("<i4>1</i4>")
                                                                     : QStringLiteral("<i4>0</i4>")));
      }
      break;
    default:
      break;
  }
}

// A reading of the back end's current values with a new transmit word, for
// a radio that does not report its transmit state.
void TTrxData::ReadingWithTx(quint32 TxWord)
{
  if (CATType == ctRovAD) {
    const TRigData d = FRovAD->RigData();
    LogDataChange(d.Freq, d.FreqA, d.FreqB, d.Mode, TxWord, d.Rit, d.Xit, d.Split, d.Vfo, d.RitOffset, d.XitOffset);
    return;
  }
  if (CATType == ctFlrig) {
    const TFlrigData d = FFlrig->FlrigData();
    LogDataChange(d.Freq, d.FreqA, d.FreqB, d.ModeInt, TxWord, 0, 0, ParamBit(pmSplitOff), ParamBit(pmVfoA), 0, 0);
    return;
  }
  const THamlibData data = FHamlib->HamlibData();
  LogDataChange(data.Freq, data.Freq, data.Freq, data.ModeInt, TxWord, 0, 0, ParamBit(pmSplitOff), ParamBit(pmVfoA), 0,
                0);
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
  if (type == 0 && TunesByTCI()) {
    FTCI->AddCommandToTCI(QStringLiteral("TUNE"), QStringLiteral("true"));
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
  } else if (TuneType() == 0 && TunesByTCI()) {
    FTCI->AddCommandToTCI(QStringLiteral("TUNE"), QStringLiteral("false"));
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

// TCI servers know the TUNE command from protocol 1.8 on.
bool TTrxData::TunesByTCI() const
{
  return CATType == ctTCI && FTCI && FTCI->TCIData().IsNewer(1, 7);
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

// Sent as it is, no reply awaited; rigctld has no empty command, and the
// serial engine sends nothing for one.
void TTrxData::SendCustomPiece(const QByteArray& Piece)
{
  if (CATType == ctRovAD && FRovAD) {
    FRovAD->CustomCommandToCOMPort(Piece, 0, QByteArray());
  } else if (CATType == ctHamlib && FHamlib && !Piece.isEmpty()) {
    FHamlib->AddCommandToHamlib(QString::fromUtf8(Piece));
  } else if (CATType == ctOmniRig && FOmniRig) {
    FOmniRig->SendCustomCommand(Piece, 0, QByteArray());
  } else if (CATType == ctTCI && FTCI && !Piece.isEmpty()) {
    FTCI->AddCommandToTCI(QString::fromUtf8(Piece));
  }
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
