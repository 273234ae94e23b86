#include "station/WinKey2.h"

#include "station/ComPort.h"

#include "Utils/IniFile.h"
#include "Utils/MessageBox.h"
#include "Utils/ProgramSettings.h"

#include <QStringList>

namespace {

const QString SpeedSection = QStringLiteral("CWForm");
const QString SpeedKey = QStringLiteral("SpeedEdit_Value");

constexpr quint8 NullCommand = 0x13;
constexpr quint8 ClearBuffer = 0x0A;

int ReadPosition(const TQZIniFile& File, const QString& Control, int Default)
{
  return File.ReadInteger(WinKeySetupSection, Control + QStringLiteral("_Position"), Default);
}

bool ReadChecked(const TQZIniFile& File, const QString& Control)
{
  return File.ReadBool(WinKeySetupSection, Control + QStringLiteral("_Checked"), false);
}

int ReadItemIndex(const TQZIniFile& File, const QString& Control)
{
  return File.ReadInteger(WinKeySetupSection, Control + QStringLiteral("_ItemIndex"), 0);
}

}  // namespace

void TWinKeySettings::Read(const TQZIniFile& File)
{
  PortName = File.ReadString(WinKeySetupSection, QStringLiteral("COMPortComboBox_Text"), PortName);
  KeyerMode = File.ReadString(WinKeySetupSection, QStringLiteral("KeyerModeComboBox_Text"), KeyerMode);
  ToneIndex = ReadItemIndex(File, QStringLiteral("ToneFreqComboBox"));
  PTTEnabled = ReadChecked(File, QStringLiteral("PTTEnabledCheckBox"));
  SidetoneEnabled = ReadChecked(File, QStringLiteral("SidetoneEnabledCheckBox"));
  PaddleOnlySidetone = ReadChecked(File, QStringLiteral("PaddleOnlySidetoneCheckBox"));
  SwitchPaddles = ReadChecked(File, QStringLiteral("SwitchPaddlesCheckBox"));
  ContestWordspace = ReadChecked(File, QStringLiteral("ContestWordspaceCheckBox"));
  AutoSpace = ReadChecked(File, QStringLiteral("AutoSpaceOnCheckBox"));
  AnalogSpeedControl = ReadChecked(File, QStringLiteral("AnalogSpeedControlCheckBox"));
  DisablePaddleMemory = ReadChecked(File, QStringLiteral("DisablePaddleMemoryCheckBox"));
  AutoCOM = ReadChecked(File, QStringLiteral("AutoCOMCheckBox"));
  PTTLead = ReadPosition(File, QStringLiteral("PTTLeadDelayTrackBar"), PTTLead);
  PTTTail = ReadPosition(File, QStringLiteral("PTTTailDelayTrackBar"), PTTTail);
  SpeedPotMax = ReadPosition(File, QStringLiteral("SpeedPotMaxTrackBar"), SpeedPotMax);
  SpeedPotMin = ReadPosition(File, QStringLiteral("SpeedPotMinTrackBar"), SpeedPotMin);
  Farnsworth = ReadPosition(File, QStringLiteral("FarnsworthSpeedTrackBar"), Farnsworth);
  DitDahRatio = ReadPosition(File, QStringLiteral("DitDahRatioTrackBar"), DitDahRatio);
  Weight = ReadPosition(File, QStringLiteral("DitDahWeightTrackBar"), Weight);
  FirstExtension = ReadPosition(File, QStringLiteral("FirstExtensionTrackBar"), FirstExtension);
  KeyingCompensation = ReadPosition(File, QStringLiteral("KeyingCompensationTrackBar"), KeyingCompensation);
  PaddleSwitchpoint = ReadPosition(File, QStringLiteral("PaddleSwitchpointTrackBar"), PaddleSwitchpoint);
  WordspaceIndex = ReadItemIndex(File, QStringLiteral("WordspaceComboBox"));
  PaddleOperationIndex = ReadItemIndex(File, QStringLiteral("PaddleOperationComboBox"));
}

void TWinKeySettings::Write(TQZIniFile& File) const
{
  const auto position = [&File](const QString& Control, int Value) {
    File.WriteInteger(WinKeySetupSection, Control + QStringLiteral("_Position"), Value);
  };
  const auto checked = [&File](const QString& Control, bool Value) {
    File.WriteBool(WinKeySetupSection, Control + QStringLiteral("_Checked"), Value);
  };
  const auto itemIndex = [&File](const QString& Control, int Value) {
    File.WriteInteger(WinKeySetupSection, Control + QStringLiteral("_ItemIndex"), Value);
  };
  File.WriteString(WinKeySetupSection, QStringLiteral("COMPortComboBox_Text"), PortName);
  File.WriteString(WinKeySetupSection, QStringLiteral("KeyerModeComboBox_Text"), KeyerMode);
  itemIndex(QStringLiteral("ToneFreqComboBox"), ToneIndex);
  checked(QStringLiteral("PTTEnabledCheckBox"), PTTEnabled);
  checked(QStringLiteral("SidetoneEnabledCheckBox"), SidetoneEnabled);
  checked(QStringLiteral("PaddleOnlySidetoneCheckBox"), PaddleOnlySidetone);
  checked(QStringLiteral("SwitchPaddlesCheckBox"), SwitchPaddles);
  checked(QStringLiteral("ContestWordspaceCheckBox"), ContestWordspace);
  checked(QStringLiteral("AutoSpaceOnCheckBox"), AutoSpace);
  checked(QStringLiteral("AnalogSpeedControlCheckBox"), AnalogSpeedControl);
  checked(QStringLiteral("DisablePaddleMemoryCheckBox"), DisablePaddleMemory);
  checked(QStringLiteral("AutoCOMCheckBox"), AutoCOM);
  position(QStringLiteral("PTTLeadDelayTrackBar"), PTTLead);
  position(QStringLiteral("PTTTailDelayTrackBar"), PTTTail);
  position(QStringLiteral("SpeedPotMaxTrackBar"), SpeedPotMax);
  position(QStringLiteral("SpeedPotMinTrackBar"), SpeedPotMin);
  position(QStringLiteral("FarnsworthSpeedTrackBar"), Farnsworth);
  position(QStringLiteral("DitDahRatioTrackBar"), DitDahRatio);
  position(QStringLiteral("DitDahWeightTrackBar"), Weight);
  position(QStringLiteral("FirstExtensionTrackBar"), FirstExtension);
  position(QStringLiteral("KeyingCompensationTrackBar"), KeyingCompensation);
  position(QStringLiteral("PaddleSwitchpointTrackBar"), PaddleSwitchpoint);
  itemIndex(QStringLiteral("WordspaceComboBox"), WordspaceIndex);
  itemIndex(QStringLiteral("PaddleOperationComboBox"), PaddleOperationIndex);
}

QString WinKeySetupFileName(int NumberRadio)
{
  return DataFolder() + QStringLiteral("INI/Winkey%1.ini").arg(NumberRadio);
}

quint8 WinKeyModeRegister(const TWinKeySettings& S)
{
  // Bits 2 and 6: the keyer echoes what it sends and what the paddles key.
  quint8 mode = 0x04 | 0x40;
  mode |= S.ContestWordspace ? 0x01 : 0;
  mode |= S.AutoSpace ? 0x02 : 0;
  mode |= S.SwitchPaddles ? 0x08 : 0;
  static const QStringList modes = {QStringLiteral("Iambic B"), QStringLiteral("Iambic A"), QStringLiteral("Uitimatic"),
                                    QStringLiteral("Bug Mode")};
  const int index = int(modes.indexOf(S.KeyerMode));
  return mode | quint8((index < 0 ? 0 : index) << 4);
}

quint8 WinKeyPinConfiguration(const TWinKeySettings& S)
{
  quint8 pins = 0x04;
  pins |= S.PTTEnabled ? 0x01 : 0;
  pins |= S.SidetoneEnabled ? 0x02 : 0;
  if (S.WordspaceIndex >= 1 && S.WordspaceIndex <= 3) {
    pins |= quint8(S.WordspaceIndex << 4);
  }
  if (S.PaddleOperationIndex >= 1 && S.PaddleOperationIndex <= 2) {
    pins |= quint8(S.PaddleOperationIndex << 6);
  }
  return pins;
}

QByteArray WinKeyDefaultsBlock(const TWinKeySettings& S, int Speed)
{
  const quint8 sidetone = quint8(S.ToneIndex + 1) | (S.PaddleOnlySidetone ? 0x80 : 0);
  const quint8 bytes[] = {0x0F,
                          WinKeyModeRegister(S),
                          quint8(Speed),
                          sidetone,
                          quint8(S.Weight),
                          quint8(S.PTTLead),
                          quint8(S.PTTTail),
                          quint8(S.SpeedPotMin),
                          quint8(S.SpeedPotMax - S.SpeedPotMin),
                          quint8(S.FirstExtension),
                          quint8(S.KeyingCompensation),
                          quint8(S.Farnsworth),
                          quint8(S.PaddleSwitchpoint),
                          quint8(S.DitDahRatio),
                          WinKeyPinConfiguration(S),
                          0xFF};
  return QByteArray(reinterpret_cast<const char*>(bytes), sizeof bytes);
}

TWinKey2::TWinKey2(int NumberRadio)
    : FNumberRadio(NumberRadio),
      WinkeySetupFile(std::make_unique<TQZIniFile>(WinKeySetupFileName(NumberRadio))),
      WinKeyPort(std::make_unique<TComPort>())
{
  FSpeed = WinkeySetupFile->ReadInteger(SpeedSection, SpeedKey, 20);
  Open();
}

TWinKey2::~TWinKey2()
{
  StopSending();
  if (WinkeyConnected()) {
    Send(QByteArray("\x00\x03", 2));
    WinKeyPort->Close();
  }
}

bool TWinKey2::WinkeyConnected() const
{
  return WinKeyPort->Connected();
}

void TWinKey2::Open()
{
  TWinKeySettings settings;
  settings.Read(*WinkeySetupFile);
  TComPort& port = *WinKeyPort;
  port.SetPortName(settings.PortName);
  port.SetBaudRate(br1200);
  port.SetByteSize(bs8);
  port.SetParity(ptNONE);
  port.SetStopbits(sb1BITS);
  port.SetControlDTR(dtrEnable);
  port.SetControlRTS(rtsDisable);
  port.SetReadWriteTimeouts(500, 500);
  if (!port.Connect(false)) {
    MSG(QStringLiteral("WinKey: Error open COM port!\r\n") + settings.PortName, QStringLiteral("Error"),
        mbOK | mbIconError);
    return;
  }
  port.ClearRXBuffer();
  Send(QByteArray(3, char(NullCommand)));
  Send(QByteArray("\x00\x04", 2));
  port.ClearRXBuffer();
  Send(QByteArray(1, char(0x55)));
  quint8 echo = 0;
  if (!port.CanRead(EchoWaitMs) || !port.ReadByte(echo) || echo != 0x55) {
    MSG(QStringLiteral("WinKey not found!"), QStringLiteral("Error!"), mbOK | mbIconError);
    port.Close();
    return;
  }
  Setup();
}

void TWinKey2::Setup()
{
  TComPort& port = *WinKeyPort;
  Send(QByteArray("\x00\x02", 2));
  quint8 version = 0;
  port.ReadByte(version);
  port.SetReadWriteTimeouts(10, 500);
  TWinKeySettings settings;
  settings.Read(*WinkeySetupFile);
  MinSpeed = settings.SpeedPotMin;
  MaxSpeed = settings.SpeedPotMax;
  UsePTT = settings.PTTEnabled;
  Send(WinKeyDefaultsBlock(settings, FSpeed));
  Send(QByteArray(1, char(0x09)) + char(WinKeyPinConfiguration(settings)));
  AnalogSpeedControl = settings.AnalogSpeedControl;
  if (AnalogSpeedControl) {
    Send(QByteArray("\x02\x00\x07", 3));
  }
  if (settings.DisablePaddleMemory) {
    Send(QByteArray("\x0C\x00", 2));
  }
  port.ClearRXBuffer();
}

void TWinKey2::Send(const QByteArray& Bytes)
{
  const std::lock_guard<std::mutex> hold(FPortLock);
  WinKeyPort->WriteString(Bytes);
}

void TWinKey2::WriteText(const QByteArray& Bytes)
{
  Send(Bytes);
}

bool TWinKey2::ReadWaitingByte(quint8& Byte)
{
  const std::lock_guard<std::mutex> hold(FPortLock);
  return WinKeyPort->WaitingData() > 0 && WinKeyPort->ReadByte(Byte);
}

void TWinKey2::SetSpeed(int Wpm)
{
  if (!WinkeyConnected() || Wpm == FSpeed) {
    return;
  }
  FSpeed = Wpm;
  Send(QByteArray(1, char(0x02)) + char(quint8(Wpm)));
  WinkeySetupFile->WriteInteger(SpeedSection, SpeedKey, Wpm);
  WinkeySetupFile->SaveIfChanged();
}

void TWinKey2::Tune(bool Value)
{
  Send(QByteArray(1, char(0x0B)) + char(Value ? 0x01 : 0x00));
}

void TWinKey2::StopSending()
{
  if (!WinkeyConnected()) {
    return;
  }
  const std::lock_guard<std::mutex> hold(FPortLock);
  const char clear[] = {char(ClearBuffer), char(NullCommand), char(NullCommand), char(NullCommand), char(ClearBuffer)};
  WinKeyPort->WriteBytes(clear, int(sizeof clear));
  WinKeyPort->ClearRXBuffer();
  WinKeyPort->ClearTXBuffer();
}
