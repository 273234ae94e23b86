// The CW and PTT ports of a radio: reading the records from the back-end
// file, opening the PTT line here, handing the CW line to the CW keying
// server, and closing both.

#include "station/CWPTTLines.h"
#include "station/Trx.h"
#include "station/WinKey2.h"

#include "Utils/IniFile.h"
#include "Utils/MessageBox.h"
#include "Utils/ThreadHelper.h"

// Sets up one radio's PTT record and CW record from the back end's settings file, and undoes it
// again. OpenCwPtt fills the PTT record before the CW record, because with one shared port the CW
// line uses the port that PTT opened. PTT is keyed from this process, while serial, parallel and
// OmniRig CW lines are announced to the keying server by text commands and a WinKeyer is driven
// through its own object. CloseCwPtt runs the other way: sending stops first, then the CW line
// goes, then PTT.
void TTrx::SetCWLineHost(TCWLineHost* Host)
{
  for (const auto& radio : FData) {
    radio->SetCWLineHost(Host);
  }
}

void TTrxData::PortsOpenChanged(bool Opened)
{
  if (FCWLineHost != nullptr) {
    FCWLineHost->PortsOpenChanged(FNumberRadio, Opened);
  }
}

TCWPTTBackEnd TTrxData::CWPTTBackEnd() const
{
  return FBackEnd->CWPTTBackEnd();
}

void TTrxData::OpenCwPtt()
{
  emit StartupLine(QStringLiteral("Setup CWServer!"));
  InitCWPTTData(FPTTData);
  InitCWPTTData(FCWData);
  FPTTData.IsPTT = true;
  FPTTData.Ident = QStringLiteral("PTT");
  FCWData.IsPTT = false;
  FCWData.Ident = QStringLiteral("CW");
  // Without a view settings file the two lines count as separate ports, each read from its own
  // section.
  OnePortCW_PTT = FTrxViewSetupFile && FTrxViewSetupFile->ReadBool(CATSection(), QStringLiteral("OnePortCWPTT"), true);
  FPTTData.Section = OnePortCW_PTT ? QStringLiteral("CWPTTSetup") : QStringLiteral("PTTSetup");
  FCWData.Section = OnePortCW_PTT ? QStringLiteral("CWPTTSetup") : QStringLiteral("CWSetup");
  SetupCWPTTPort(FPTTData);
  SetupCWPTTPort(FCWData);
  // Comes after both setups, since tuning off picks its way by the CW record's type and the keyer,
  // then drops transmit through the PTT record. The mode is restored only if a tune had stored
  // one.
  SetTune(false);
  PortsOpenChanged(PTTPortOpened() || CWPortOpened());
}

// Runs once per record. Without a settings file the record stays as OpenCwPtt initialised it and
// nothing is opened.
void TTrxData::SetupCWPTTPort(TCWPTTData& Data)
{
  Data.Opened = false;
  if (!FCATSetupFile) {
    return;
  }
  const TQZIniFile& file = *FCATSetupFile;
  Data.PortType = ReadCWPTTPortType(file, Data, CWPTTBackEnd());
  const QString lineKey = file.ReadString(Data.Section, Data.Ident, QStringLiteral("None"));
  switch (Data.PortType) {
    case cwpttCOMPort:
      SetupSerialLine(Data);
      break;
    case cwpttLPTPort:
    case cwpttLPTVrel:
      Data.PortName = file.ReadString(Data.Section, QStringLiteral("Port"), QStringLiteral("LPT1"));
      if (Data.PortType == cwpttLPTPort) {
        // The stored number is zero-based and shifted by two: a stored 0 on LPT1 gives pin 2, so a
        // CW line of radio 1 is announced as "SETUPLPT#1#LPT1#2".
        Data.ControlPin = file.ReadInteger(Data.Section, Data.Ident, 0) + 2;
      } else {
        Data.ControlPin = Data.IsPTT ? 16 : 17;
      }
      if (Data.IsPTT) {
        OpenCWPTTPort(Data);
        // Success is judged by the port type left after opening, whereas a serial line is judged
        // by its handle.
        Data.Opened = Data.PortType != cwpttNone;
      } else {
        SendToCWServer(QStringLiteral("SETUPLPT#%1#%2#%3").arg(FNumberRadio).arg(Data.PortName).arg(Data.ControlPin));
      }
      emit StartupLine(QStringLiteral("Setup Cat: LPT"));
      break;
    case cwpttWinKey2:
      SetupWinKey(Data);
      break;
    case cwpttRadioPort:
      Data.ControlPin = StrToControlLine(lineKey);
      Data.PortName = FBackEnd->PortName();
      // A negative handle means the back end has no port to share, so the record gets the invalid
      // marker before the conversion to unsigned could hide it.
      Data.PortHandle = FBackEnd->PortHandle() >= 0 ? quint32(FBackEnd->PortHandle()) : InvalidPortHandle;
      if (Data.PortHandle != InvalidPortHandle) {
        Data.Opened = true;
        if (!Data.IsPTT) {
          // The source is not to be closed, because the back end goes on using this port for CAT.
          HandCWLineToServer(Data, int(Data.PortHandle), false);
        }
      }
      emit StartupLine(QStringLiteral("Setup Cat: RadioPort"));
      break;
    case cwpttOmniRig:
    case cwpttOmniRig_v2:
      Data.ControlPin = StrToControlLine(lineKey);
      if (Data.IsPTT) {
        OpenCWPTTPort(Data);
        Data.Opened = Data.PortType != cwpttNone;
      } else {
        SendToCWServer(QStringLiteral("SETUPOMNIRIG#%1#%2#%3")
                           .arg(FNumberRadio)
                           .arg(Data.PortType == cwpttOmniRig_v2 ? 2 : 1)
                           .arg(Data.ControlPin));
      }
      emit StartupLine(QStringLiteral("Setup Cat: OmniRig"));
      break;
    default:
      break;
  }
  // Leaves the PTT line released after setup, whatever its type, so that opening a port does not
  // key the transmitter.
  if (Data.IsPTT) {
    SetCWPTTLine(Data, false);
  }
}

void TTrxData::SetupSerialLine(TCWPTTData& Data)
{
  Data.PortName = FCATSetupFile->ReadString(Data.Section, QStringLiteral("Port"), QString());
  if (Data.PortName.isEmpty()) {
    if (FTrxViewSetupFile && FTrxViewSetupFile->ReadBool(CATSection(), QStringLiteral("HideCOMPortErrors"), false)) {
      MSG(QStringLiteral("COM port name for ") + Data.Ident + QStringLiteral(" not selected!"), QStringLiteral("Error"),
          mbOK | mbIconError, false);
    }
    // With no port named, the type is dropped too, so later steps that choose by type do not treat
    // this as a serial line.
    Data.PortType = cwpttNone;
    return;
  }
  Data.ControlPin = StrToControlLine(FCATSetupFile->ReadString(Data.Section, Data.Ident, QStringLiteral("None")));
  if (Data.IsPTT) {
    OpenCWPTTPort(Data);
    Data.Opened = Data.PortHandle != InvalidPortHandle;
  } else if (OnePortCW_PTT) {
    // The PTT record's port, still used here for PTT.
    if (FPTTData.PortHandle != InvalidPortHandle) {
      HandCWLineToServer(Data, int(FPTTData.PortHandle), false);
    }
  } else {
    OpenCWPTTPort(Data);
    const quint32 own = Data.PortHandle;
    if (own != InvalidPortHandle) {
      Data.PortHandle = InvalidPortHandle;
      HandCWLineToServer(Data, int(own), false);
      // The server holds its own copy now.
      TCWPTTData local = Data;
      // The record now carries the number returned by the host, so the copy takes back the local
      // handle, which is the one to close here.
      local.PortHandle = own;
      CloseCWPTTPort(local);
    }
  }
  emit StartupLine(QStringLiteral("Setup Cat: Only CW/PTT"));
}

// Replaces the record's handle with the number the host returns; from then on it is valid only
// towards the host. Without a host the result is the invalid handle, the user is told, and no
// setup command is sent.
void TTrxData::HandCWLineToServer(TCWPTTData& Data, int Fd, bool CloseSource)
{
  const quint32 number = FCWLineHost != nullptr ? FCWLineHost->HandPort(Fd, CloseSource) : InvalidPortHandle;
  Data.PortHandle = number;
  if (number == InvalidPortHandle) {
    // A line the server does not hold would key nothing; say so instead of
    // announcing an invalid handle.
    MSG(QStringLiteral("The CW line %1 of radio %2 can not be handed to the CW keying server.")
            .arg(Data.PortName)
            .arg(FNumberRadio),
        QStringLiteral("Error!"), mbOK | mbIconError, false);
    return;
  }
  SendToCWServer(QStringLiteral("SETUPCOMPORT#%1#%2#%3").arg(FNumberRadio).arg(number).arg(Data.ControlPin));
}

void TTrxData::SetupWinKey(TCWPTTData& Data)
{
  emit StartupLine(QStringLiteral("Setup WinKey2"));
  // Only the CW record owns the keyer; a PTT record of the same type keys
  // through it.
  if (Data.IsPTT) {
    return;
  }
  FWinKey = std::make_unique<TWinKey2>(FNumberRadio);
  if (FWinKey->WinkeyConnected()) {
    Data.Opened = true;
    StartTXThread();
    return;
  }
  MSG(QStringLiteral("WinKey2 error: can not connect to WinKey2!"), QStringLiteral("Error"), mbOK | mbIconError, false);
  // A keyer that did not connect is freed at once, because tuning and WinKey() take its mere
  // existence as a sign that it is in use.
  FWinKey.reset();
  SleepWithMessages(200);
  Data.PortType = cwpttNone;
}

void TTrxData::CloseCwPtt()
{
  // Waits for the send thread to end, so the keyer is not freed while that thread still runs.
  StopTXThread();
  FWinKey.reset();
  switch (FCWData.PortType) {
    case cwpttCOMPort:
    case cwpttRadioPort:
      if (FCWData.PortHandle != InvalidPortHandle && FCWLineHost != nullptr) {
        // This handle is the host's number, not a local one, so only the host can close it.
        FCWLineHost->ClosePort(FCWData.PortHandle);
      }
      break;
    case cwpttLPTPort:
    case cwpttLPTVrel:
      SendToCWServer(QStringLiteral("CLOSEPORT#%1").arg(FNumberRadio));
      break;
    default:
      break;
  }
  CloseCWPTTPort(FPTTData);
  // The records are reset last, since the closing steps above still need their types and handles.
  InitCWPTTData(FPTTData);
  InitCWPTTData(FCWData);
  PortsOpenChanged(false);
}
