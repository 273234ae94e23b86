#include "station/Rotor.h"

#include "Utils/GlobalTypes.h"
#include "Utils/GlobalVariable.h"
#include "Utils/IniFile.h"
#include "Utils/MessageBox.h"
#include "Utils/MessagesHook.h"
#include "Utils/ProgramSettings.h"
#include "Utils/RunUtils.h"
#include "Utils/SocketThreads.h"
#include "Utils/StringUtils.h"
#include "Utils/ThreadHelper.h"
#include "platform/CodePage.h"
#include "platform/DDEClient.h"
#include "station/ChildProgram.h"
#include "station/ComPort.h"
#include "station/Trx.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

const char* const RotorTypeNames[RotorTypeCount] = {"None",
                                                    "Yaesu",
                                                    "Orion",
                                                    "RC2800x (M2 Rotors)",
                                                    "HyGain DCU-1",
                                                    "ProSisTel C",
                                                    "ProSisTel D",
                                                    "Alpha Spid",
                                                    "Kolpa ARS",
                                                    "PstRotatorAZ",
                                                    "Universal COM port rotor",
                                                    "Universal HTTP rotor",
                                                    "Universal UDP rotor"};

namespace {

constexpr char CR = '\r';
constexpr char STX = '\x02';
// ProSisTel C controllers take one byte a second.
constexpr int ProSisTelByteGapMs = 1000;

std::vector<std::unique_ptr<TRotor>> RotorList;
TRotor* RadioRotors[2] = {nullptr, nullptr};

QByteArray ThreeDigits(int A)
{
  return QString::number(A).rightJustified(3, '0').toLatin1();
}

}  // namespace

QString RotorTypeName(int Value)
{
  if (Value < 0 || Value >= RotorTypeCount) {
    return RotorTypeNames[trNone];
  }
  return RotorTypeNames[Value];
}

TRotorType RotorTypeFromName(const QString& Name)
{
  for (int i = 0; i < RotorTypeCount; ++i) {
    if (Name == QLatin1String(RotorTypeNames[i])) {
      return TRotorType(i);
    }
  }
  return trNone;
}

bool IsSerialRotorType(TRotorType Kind)
{
  return (Kind >= trYaesu && Kind <= trAlpha_Spid) || Kind == trCOMPort;
}

QByteArray RotorOpenBytes(TRotorType Kind)
{
  switch (Kind) {
    case trYaesu:
      return QByteArray("C\r");
    case trProSisTel_C:
    case trProSisTel_D:
      return QByteArray(
          "\x02"
          "AS\r");
    case trAlpha_Spid:
      return QByteArray("W") + QByteArray(10, '\0') + QByteArray("\x1F\x20");
    default:
      return QByteArray();
  }
}

QByteArray YaesuTurnText(int A)
{
  return QByteArray("S\rX2\rM") + ThreeDigits(A) + CR;
}

QByteArray RotorTurnBytes(TRotorType Kind, int A)
{
  switch (Kind) {
    case trYaesu:
      return YaesuTurnText(A);
    case trOrion:
      return "#" + ThreeDigits(A) + CR;
    case trRC2800x:
      return "A" + QByteArray::number(A) + CR;
    case trHyGain_DCU_1:
      return "AP1" + ThreeDigits(A) + ";\rAM1;\r";
    case trProSisTel_C:
      return STX + ThreeDigits(A) + CR;
    case trProSisTel_D:
      return QByteArray(1, STX) + "AG" + ThreeDigits(A) + CR;
    case trAlpha_Spid:
      return "W" + ThreeDigits(A + 360) + "0" + QByteArray(6, '\0') + "\x2F\x20";
    default:
      return QByteArray();
  }
}

QByteArray RotorStopBytes(TRotorType Kind)
{
  switch (Kind) {
    case trYaesu:
    case trOrion:
    case trRC2800x:
      return QByteArray("S\r");
    case trHyGain_DCU_1:
      return QByteArray("AS1;\r");
    case trProSisTel_C:
    case trProSisTel_D:
      return QByteArray("G977\r");
    case trAlpha_Spid:
      return QByteArray("ST0;\r");
    case trPstRotatorAZ:
      return QByteArray("<PST><STOP>1</STOP></PST>");
    default:
      return QByteArray();
  }
}

QByteArray PstRotatorAZDatagram(int A, const QString& Call, quint64 FreqHz, int Radio)
{
  const QString text = "<PST><AZIMUTH>" + QString::number(A) + "</AZIMUTH><CALL>" + Call.toHtmlEscaped() +
                       "</CALL><FREQUENCY>" + QString::number(FreqHz / 10) + "</FREQUENCY><RADIO>" +
                       QString::number(Radio) + "</RADIO><LP>0</LP></PST>";
  return EncodeText8(text);
}

QString ExpandDegreeTemplate(const QString& Template, int A)
{
  const int open = Template.indexOf(QStringLiteral("<Degree"));
  const int close = open < 0 ? -1 : Template.indexOf('>', open);
  if (close < 0) {
    return Template;
  }
  const int widthStart = open + 7;
  const QString widthText = Template.mid(widthStart, close - widthStart);
  int width = 0;
  if (!widthText.isEmpty()) {
    bool ok = false;
    width = widthText.toInt(&ok);
    if (!ok) {
      MSG("Wrong rotor commands:\r\n" + Template, QStringLiteral("Error send command to Rotor!"), mbOK | mbIconError);
      return QString();
    }
  }
  return Template.left(open) + QString::number(A).rightJustified(width, '0') + Template.mid(close + 1);
}

TRotorHooks& RotorHooks()
{
  static TRotorHooks hooks;
  return hooks;
}

TRotorSetupPanels RotorSetupPanels(TRotorType Kind)
{
  TRotorSetupPanels panels;
  panels.General = Kind != trNone;
  panels.Port = IsSerialRotorType(Kind);
  panels.Address = Kind == trPstRotatorAZ || Kind == trHTTP || Kind == trUDP;
  panels.FileName = Kind == trPstRotatorAZ;
  panels.Command = Kind == trCOMPort || Kind == trHTTP || Kind == trUDP;
  return panels;
}

QString RotorKeyPrefix(TRotorType Kind)
{
  switch (Kind) {
    case trCOMPort:
      return QStringLiteral("COMPort");
    case trHTTP:
      return QStringLiteral("HTTP");
    case trUDP:
      return QStringLiteral("UDP");
    case trPstRotatorAZ:
      return QStringLiteral("PstRotatorAZ");
    default:
      return QString();
  }
}

// ---- TRotor

TRotor::TRotor(const QString& SectionName) : FSectionName(SectionName)
{
  FSetupFile = std::make_unique<TQZIniFile>(RotorsFileName());
  FSetupFile->SaveWhenExit = false;
  OpenRotor();
}

TRotor::~TRotor()
{
  *FAlive = false;
  CloseRotor();
}

QString TRotor::ReadText(const QString& Ident, const QString& Default) const
{
  return FSetupFile->ReadString(FSectionName, Ident, Default);
}

bool TRotor::Connected() const
{
  return (FComPort && FComPort->Connected()) || FDDEClientConv != nullptr || FIsPstRoratorAZRun ||
         RotorType == trHTTP || RotorType == trUDP;
}

void TRotor::OpenRotor()
{
  CloseRotor();
  FIsPstRoratorAZRun = false;
  const QString s = FSectionName;
  RotorType = TRotorType(FSetupFile->ReadInteger(s, QStringLiteral("RotorType"), trNone));
  if (RotorType >= RotorTypeCount) {
    RotorType = trNone;
  }
  AutoRotationSpot = FSetupFile->ReadBool(s, QStringLiteral("AutoRotationSpot"), true);
  AutoRotationCall = FSetupFile->ReadBool(s, QStringLiteral("AutoRotationCall"), false);
  AutoRotationCallAfter = FSetupFile->ReadInteger(s, QStringLiteral("AutoRotationCallAfter"), 2);
  RotationAfterDegree = FSetupFile->ReadInteger(s, QStringLiteral("RotationAfterDegree"), 0);
  FCorrection = FSetupFile->ReadInteger(s, QStringLiteral("Correction"), 0);
  BandsList.clear();
  for (const QString& band : ReadText(QStringLiteral("Bands"), QString()).split(',', Qt::SkipEmptyParts)) {
    if (!band.trimmed().isEmpty()) {
      BandsList << band.trimmed();
    }
  }
  RadioNumber = unsigned(FSetupFile->ReadInteger(s, QStringLiteral("RadioNumber"), 0));
  if (IsSerialRotorType(RotorType)) {
    OpenComPort();
  } else if (RotorType == trPstRotatorAZ) {
    OpenPstRotatorAZ();
  } else if (RotorType == trKolpa_ARS) {
    OpenKolpaARS();
  }
}

// The ARS program: service "ARSWIN", topic "RCI".
void TRotor::OpenKolpaARS()
{
  const QString service = QStringLiteral("ARSWIN");
  FDDEClientConv = DDEClientFactory()();
  QString error;
  if (!FDDEClientConv->SetLink(service, QStringLiteral("RCI"), error)) {
    MSG("Can not set link to " + service + " !\r\n" + error, QString());
    CloseRotor();
  } else if (!FDDEClientConv->OpenLink(error)) {
    MSG("Can not open link " + service + " !\r\n" + error, QString());
    CloseRotor();
  }
}

void TRotor::SendKolpaARS(int A)
{
  if (!FDDEClientConv->PokeData(QStringLiteral("AZIMUTH"), "GA:" + QByteArray::number(A))) {
    MSG(QStringLiteral("Can not send data to server"), QString());
  }
}

void TRotor::OpenComPort()
{
  if (!FComPort) {
    FComPort = std::make_unique<TComPort>();
  }
  if (FComPort->Connected()) {
    FComPort->Close();
    SleepWithMessages(500);
  }
  const QString s = FSectionName;
  FComPort->SetPortName(ReadText(QStringLiteral("COMPort"), QStringLiteral("COM1")));
  FComPort->SetBaudRate(
      TBaudRate(qBound(0, FSetupFile->ReadInteger(s, QStringLiteral("BaudRate"), br9600), int(br115200))));
  FComPort->SetByteSize(TByteSize(qBound(0, FSetupFile->ReadInteger(s, QStringLiteral("ByteSize"), bs8), int(bs8))));
  FComPort->SetParity(TParity(qBound(0, FSetupFile->ReadInteger(s, QStringLiteral("Parity"), ptNONE), int(ptSPACE))));
  FComPort->SetStopbits(
      TStopbits(qBound(0, FSetupFile->ReadInteger(s, QStringLiteral("StopBits"), sb1BITS), int(sb2BITS))));
  FComPort->SetControlDTR(FSetupFile->ReadBool(s, QStringLiteral("DTRControl"), false) ? dtrEnable : dtrDisable);
  FComPort->SetControlRTS(FSetupFile->ReadBool(s, QStringLiteral("RTSControl"), false) ? rtsEnable : rtsDisable);
  if (!FComPort->Connect(false)) {
    MSG("Rotor: error connect to " + FComPort->PortName(), QStringLiteral("Error"));
    return;
  }
  const QByteArray opening = RotorOpenBytes(RotorType);
  if (!opening.isEmpty()) {
    WriteSerial(opening);
  }
}

// PstRotatorAZ is our own child when a path is set and no copy runs yet; an
// empty path means the operator runs it. A started copy counts as running
// once it listens for our datagrams.
void TRotor::OpenPstRotatorAZ()
{
  const QString path = ReadText(QStringLiteral("PstRotatorAZ_Path"), QStringLiteral("PstRotatorAZ.exe"));
  if (path.isEmpty() || IsProgramRunning(QFileInfo(path).fileName(), false)) {
    FIsPstRoratorAZRun = true;
    return;
  }
  FPstRotatorAZ = std::make_unique<TChildProgram>();
  // The program finds its own files beside it.
  if (path.contains(u'/')) {
    FPstRotatorAZ->WorkingFolder = QFileInfo(path).absolutePath();
  }
  QString error;
  if (!FPstRotatorAZ->Start(path, QStringList(), error)) {
    AddToMessagesList("Rotor: can not start " + path + ": " + error);
    FPstRotatorAZ.reset();
    return;
  }
  const int port = FSetupFile->ReadInteger(FSectionName, QStringLiteral("PstRotatorAZ_Port"), 12040);
  const std::shared_ptr<bool> alive = FAlive;
  QElapsedTimer waited;
  waited.start();
  while (*alive && FPstRotatorAZ && FPstRotatorAZ->Running() && !UdpPortBound(port) &&
         waited.elapsed() < PstRotatorAZStartMs) {
    SleepWithMessages(50);
  }
  if (!*alive || !FPstRotatorAZ) {
    return;
  }
  FIsPstRoratorAZRun = FPstRotatorAZ->Running() && UdpPortBound(port);
  if (!FIsPstRoratorAZRun) {
    AddToMessagesList("Rotor: " + path + " did not start within 5 s");
  }
}

void TRotor::CloseRotor()
{
  if (FPstRotatorAZ) {
    if (FSetupFile->ReadBool(FSectionName, QStringLiteral("PstRotatorAZ_AutoClose"), false)) {
      FPstRotatorAZ->Stop();
    } else {
      FPstRotatorAZ->Release();
    }
    FPstRotatorAZ.reset();
  }
  FIsPstRoratorAZRun = false;
  FComPort.reset();
  if (FDDEClientConv) {
    FDDEClientConv->CloseLink();
    FDDEClientConv.reset();
  }
  if (RotorHooks().RotorStateChanged) {
    RotorHooks().RotorStateChanged();
  }
}

void TRotor::Rotate(const QString& Call, int Degree)
{
  if (!Connected() || Call.length() < AutoRotationCallAfter) {
    return;
  }
  if (FPrevDegree >= 0 && RotationAfterDegree >= 1 && qAbs(Degree - FPrevDegree) < RotationAfterDegree) {
    return;
  }
  FPrevDegree = Degree;
  int a = Degree + FCorrection;
  if (a >= 360) {
    a -= 360;
  } else if (a < 0) {
    a += 360;
  }
  Send(a);
}

void TRotor::Send(int A)
{
  switch (RotorType) {
    case trProSisTel_C:
      SendProSisTelC(A);
      break;
    case trPstRotatorAZ: {
      TTrxData* active = Trx() ? Trx()->Active() : nullptr;
      const QByteArray datagram = PstRotatorAZDatagram(
          A, ActiveCall().GetQSOEntryCall(), active ? active->TrxFreqTx() : 0, active ? active->NumberRadio() : 1);
      WriteUDP(ReadText(QStringLiteral("PstRotatorAZ_Addr"), QStringLiteral("127.0.0.1")),
               FSetupFile->ReadInteger(FSectionName, QStringLiteral("PstRotatorAZ_Port"), 12040), datagram);
      break;
    }
    case trKolpa_ARS:
      SendKolpaARS(A);
      break;
    case trCOMPort:
    case trHTTP:
    case trUDP:
      SendUniversal(RotorType == trCOMPort ? QStringLiteral("COMPort")
                    : RotorType == trHTTP  ? QStringLiteral("HTTP")
                                           : QStringLiteral("UDP"),
                    A);
      break;
    default:
      if (IsSerialRotorType(RotorType)) {
        WriteSerial(RotorTurnBytes(RotorType, A));
      }
      break;
  }
}

// The universal kinds: the Yaesu text on request, else the expanded template.
void TRotor::SendUniversal(const QString& Prefix, int A)
{
  const bool yaesu = FSetupFile->ReadBool(FSectionName, Prefix + "_YaesuCommand", false);
  const QString text =
      yaesu ? QString::fromLatin1(YaesuTurnText(A)) : ExpandDegreeTemplate(ReadText(Prefix + "_Degree", QString()), A);
  if (RotorType == trCOMPort) {
    if (!text.isEmpty()) {
      WriteSerial(yaesu ? YaesuTurnText(A) : CharCodesToBytes(text));
    }
  } else if (RotorType == trHTTP) {
    if (RotorHooks().HTTPGet) {
      RotorHooks().HTTPGet(ReadText(QStringLiteral("HTTP_Addr"), QStringLiteral("127.0.0.1")) + text);
    }
  } else {
    WriteUDP(ReadText(QStringLiteral("UDP_Addr"), QStringLiteral("127.0.0.1")),
             FSetupFile->ReadInteger(FSectionName, QStringLiteral("UDP_Port"), 0), EncodeText8(text));
  }
}

// Five bytes a second apart. A turn that comes meanwhile (the waits process
// messages) is queued behind the one on the line, so the bytes of two turns
// never mix; waiting in place would nest under the first turn's wait.
void TRotor::SendProSisTelC(int A)
{
  FPendingTurns.push_back(A);
  if (FSending) {
    return;
  }
  FSending = true;
  const std::shared_ptr<bool> alive = FAlive;
  while (!FPendingTurns.empty()) {
    const QByteArray bytes = RotorTurnBytes(trProSisTel_C, FPendingTurns.front());
    FPendingTurns.erase(FPendingTurns.begin());
    for (char byte : bytes) {
      // Written alone; no flush after it, as flushing a tty's output queue
      // drops the byte not yet on the wire.
      WriteSerial(QByteArray(1, byte));
      SleepWithMessages(ProSisTelByteGapMs);
      if (!*alive) {
        return;
      }
    }
  }
  FSending = false;
}

void TRotor::Stop()
{
  const QByteArray bytes = RotorStopBytes(RotorType);
  if (bytes.isEmpty() || !Connected()) {
    return;
  }
  if (RotorType == trPstRotatorAZ) {
    WriteUDP(ReadText(QStringLiteral("PstRotatorAZ_Addr"), QStringLiteral("127.0.0.1")),
             FSetupFile->ReadInteger(FSectionName, QStringLiteral("PstRotatorAZ_Port"), 12040), bytes);
  } else {
    WriteSerial(bytes);
  }
}

void TRotor::WriteSerial(const QByteArray& Bytes)
{
  const bool ok = FComPort && FComPort->WriteString(Bytes) == quint32(Bytes.size());
  ReportSend(ok, FComPort ? FComPort->PortName() : ReadText(QStringLiteral("COMPort"), QStringLiteral("COM1")));
}

void TRotor::WriteUDP(const QString& Host, int Port, const QByteArray& Bytes)
{
  bool ok = Port > 0 && Port <= 65535;
  if (ok) {
    try {
      SendUDPDatagram(Host, quint16(Port), Bytes.constData(), int(Bytes.size()));
    } catch (const ESocketError&) {
      ok = false;
    }
  }
  ReportSend(ok, Host + ":" + QString::number(Port));
}

// A failed send is told once; the next send that works re-arms the report.
void TRotor::ReportSend(bool Ok, const QString& Target)
{
  if (Ok) {
    FSendFailReported = false;
    return;
  }
  if (!FSendFailReported) {
    FSendFailReported = true;
    AddToMessagesList("Rotor: error send command to " + Target);
  }
}

bool UdpPortBound(int Port)
{
  // The local address column of the kernel's socket tables ends in ":PPPP".
  const QByteArray local = ':' + QByteArray::number(Port, 16).toUpper().rightJustified(4, '0') + ' ';
  for (const char* table : {"/proc/net/udp", "/proc/net/udp6"}) {
    QFile file(QString::fromLatin1(table));
    if (!file.open(QIODevice::ReadOnly)) {
      continue;
    }
    for (const QByteArray& line : file.readAll().split('\n')) {
      const QList<QByteArray> columns = line.simplified().split(' ');
      if (columns.size() > 1 && (columns[1] + ' ').endsWith(local)) {
        return true;
      }
    }
  }
  return false;
}

// ---- The rotor list

const std::vector<std::unique_ptr<TRotor>>& Rotors()
{
  return RotorList;
}

QString RotorsFileName()
{
  const TQZIniFile* main = MainIniFile();
  const bool linkToViews = main && main->ReadBool(QStringLiteral("Rotors"), QStringLiteral("LinkToViews"), false);
  return CurrentView.PathUseView(linkToViews, QString()) + QStringLiteral("Rotors.ini");
}

void FreeRotors()
{
  RadioRotors[0] = RadioRotors[1] = nullptr;
  RotorList.clear();
}

void LoadRotors()
{
  FreeRotors();
  const TQZIniFile file(RotorsFileName());
  for (int n = 1; file.SectionExists("Rotor" + QString::number(n)); ++n) {
    RotorList.push_back(std::make_unique<TRotor>("Rotor" + QString::number(n)));
  }
  for (int radio = 1; radio <= 2; ++radio) {
    TTrxData* data = Trx() ? Trx()->GetData(radio) : nullptr;
    AssignRadioRotor(radio, data ? data->TrxBandTx() : QString());
  }
}

TRotor* FindRotorForRadio(unsigned NumberRadio, const QString& BandADIF)
{
  for (const std::unique_ptr<TRotor>& rotor : RotorList) {
    const bool radioFits = rotor->RadioNumber == 0 || rotor->RadioNumber == NumberRadio;
    const bool bandFits = rotor->BandsList.isEmpty() || rotor->BandsList.contains(BandADIF);
    if (radioFits && bandFits && rotor->Connected()) {
      return rotor.get();
    }
  }
  return nullptr;
}

TRotor* RadioRotor(int NumberRadio)
{
  return NumberRadio == 2 ? RadioRotors[1] : RadioRotors[0];
}

void AssignRadioRotor(int NumberRadio, const QString& BandADIF)
{
  RadioRotors[NumberRadio == 2 ? 1 : 0] = FindRotorForRadio(unsigned(NumberRadio == 2 ? 2 : 1), BandADIF);
}

QString GetActiveRotorName()
{
  const TRotor* rotor = ActiveConnectedRotor();
  return rotor ? rotor->RotorName() : QString();
}

TRotor* ActiveConnectedRotor()
{
  const int radio = Trx() && Trx()->Active() ? Trx()->Active()->NumberRadio() : 1;
  TRotor* rotor = RadioRotor(radio);
  return rotor && rotor->Connected() ? rotor : nullptr;
}

void AutoRotate(const QString& Call, int Degree, bool FromSpot)
{
  TRotor* rotor = ActiveConnectedRotor();
  if (rotor && (FromSpot ? rotor->AutoRotationSpot : rotor->AutoRotationCall)) {
    rotor->Rotate(Call, Degree);
  }
}

void RotateByHotKey(int Degree, bool LongPath)
{
  TRotor* rotor = ActiveConnectedRotor();
  if (rotor == nullptr) {
    return;
  }
  int degree = LongPath ? Degree + 180 : Degree;
  if (degree > 360) {
    degree -= 360;
  }
  rotor->Rotate(QStringLiteral("XXX"), degree);
}
