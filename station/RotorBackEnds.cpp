/*
 * Sends turn and stop commands to an antenna rotor over a serial port, UDP, HTTP or a DDE link.
 * CreateRotorBackEnd picks the class for a kind, and the serial classes take their bytes from that
 * kind's row in KindTable. WriteSerial and WriteUDP both end in ReportSend, which keeps a repeated
 * failure down to one message. Back ends hold the settings by reference, so the settings must
 * outlive them. Some waits process messages, so a back end can be called again, closed or
 * destroyed in the middle of one; such code keeps its own copy of FAlive and tests it before
 * touching a member.
 */
#include "station/RotorBackEnds.h"

#include "Utils/GlobalTypes.h"
#include "Utils/HTTPSendThread.h"
#include "Utils/IniFile.h"
#include "Utils/MessageBox.h"
#include "Utils/MessagesHook.h"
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
#include <QFileInfo>

#include <array>
#include <vector>

namespace {

constexpr char CR = '\r';
constexpr char STX = '\x02';
// ProSisTel C controllers take one byte a second.
constexpr int ProSisTelByteGapMs = 1000;
const QString LocalHost = QStringLiteral("127.0.0.1");

// Pads but does not cut: 5 gives "005", 360 gives "360", and a four-digit number would stay four
// digits long.
QByteArray ThreeDigits(int A)
{
  return QString::number(A).rightJustified(3, '0').toLatin1();
}

// A kind reached over the network or a program: its panels and keys.
TRotorKind OtherKind(const char* Name, TRotorSetupPanels Panels, const QString& KeyPrefix = QString(),
                     int DefaultPort = 0, int FixedPort = 0)
{
  TRotorKind kind;
  kind.Name = Name;
  kind.Panels = Panels;
  kind.KeyPrefix = KeyPrefix;
  kind.DefaultPort = DefaultPort;
  kind.FixedPort = FixedPort;
  return kind;
}

// A serial controller with fixed commands.
TRotorKind SerialKind(const char* Name, const QByteArray& Opening, QByteArray (*Turn)(int A), const QByteArray& Stop)
{
  // Serial kinds show the port and general panels and leave the key prefix and both ports at their
  // defaults.
  TRotorKind kind = OtherKind(Name, {true, false, false, false, true});
  kind.Serial = {Opening, Turn, Stop};
  return kind;
}

// RotorKind uses the type's value as the index, so the rows must stand in the order of TRotorType;
// a new type needs its row at the same place. In the Alpha Spid row the azimuth goes out raised by
// 360: 90 becomes "W4500", then six zero bytes and the two closing bytes.
const std::array<TRotorKind, RotorTypeCount>& KindTable()
{
  // STX is joined as an array of its own because a hex escape takes all the hex digits that follow
  // it: in one literal "\x02AS" the A would become part of the escape.
  const QByteArray proSisTelOpening = QByteArray(1, STX) + "AS\r";
  // Panels: port, address, file name, command, general.
  static const std::array<TRotorKind, RotorTypeCount> kinds = {
      OtherKind("None", {}),
      SerialKind("Yaesu", "C\r", YaesuTurnText, "S\r"),
      SerialKind(
          "Orion", {}, [](int A) { return "#" + ThreeDigits(A) + CR; }, "S\r"),
      SerialKind(
          "RC2800x (M2 Rotors)", {}, [](int A) { return "A" + QByteArray::number(A) + CR; }, "S\r"),
      SerialKind(
          "HyGain DCU-1", {}, [](int A) { return "AP1" + ThreeDigits(A) + ";\rAM1;\r"; }, "AS1;\r"),
      SerialKind(
          "ProSisTel C", proSisTelOpening, [](int A) { return STX + ThreeDigits(A) + CR; }, "G977\r"),
      SerialKind(
          "ProSisTel D", proSisTelOpening, [](int A) { return QByteArray(1, STX) + "AG" + ThreeDigits(A) + CR; },
          "G977\r"),
      SerialKind(
          "Alpha Spid", QByteArray("W") + QByteArray(10, '\0') + QByteArray("\x1F\x20"),
          [](int A) { return "W" + ThreeDigits(A + 360) + "0" + QByteArray(6, '\0') + "\x2F\x20"; }, "ST0;\r"),
      OtherKind("Kolpa ARS", {false, false, false, false, true}),
      OtherKind("PstRotatorAZ", {false, true, true, false, true}, QStringLiteral("PstRotatorAZ"), 12040),
      OtherKind("Universal COM port rotor", {true, false, false, true, true}, QStringLiteral("COMPort")),
      OtherKind("Universal HTTP rotor", {false, true, false, true, true}, QStringLiteral("HTTP"), 0, 80),
      OtherKind("Universal UDP rotor", {false, true, false, true, true}, QStringLiteral("UDP")),
  };
  // The table is built at the first call and lives until the program ends, so references to its
  // rows stay valid.
  return kinds;
}

// The turn text of a universal kind: the Yaesu text on request, else the
// expanded template.
QString UniversalTurnText(const TRotorSettings& Settings, const QString& Prefix, int A)
{
  // The prefix selects the keys, such as HTTP_YaesuCommand and HTTP_Degree. They are asked for at
  // each turn, not kept from Open.
  return Settings.Bool(Prefix + "_YaesuCommand", false)
             ? QString::fromLatin1(YaesuTurnText(A))
             : ExpandDegreeTemplate(Settings.Text(Prefix + "_Degree", QString()), A);
}

// No kind chosen: never connected, nothing sent.
class TNoRotor : public TRotorBackEnd {
public:
  using TRotorBackEnd::TRotorBackEnd;
  bool Connected() const override { return false; }
  void Turn(int) override {}
};

// A controller on a serial port with fixed commands.
class TSerialRotor : public TRotorBackEnd {
public:
  TSerialRotor(const TRotorSettings& Settings, const TSerialRotorProtocol& Protocol)
      : TRotorBackEnd(Settings), FProtocol(Protocol)
  {
  }
  void Open() override;
  void Close() override { FComPort.reset(); }
  // After a failed Connect the port object still exists, so its presence alone does not mean an
  // open port.
  bool Connected() const override { return FComPort && FComPort->Connected(); }
  void Turn(int A) override { WriteSerial(FProtocol.Turn(A)); }
  // A protocol without stop bytes, as the universal serial kind has, sends nothing here.
  void Stop() override
  {
    if (!FProtocol.Stop.isEmpty()) {
      WriteSerial(FProtocol.Stop);
    }
  }

protected:
  void WriteSerial(const QByteArray& Bytes);

  // Held by value, so a back end may be built from a temporary protocol, as TUniversalSerialRotor
  // does.
  const TSerialRotorProtocol FProtocol;

private:
  std::unique_ptr<TComPort> FComPort;
};

// The port gets all its parameters before Connect, and the opening bytes follow only once it is
// open. Calling Open again replaces the former port object.
void TSerialRotor::Open()
{
  const TRotorSettings& s = FSettings;
  FComPort = std::make_unique<TComPort>();
  FComPort->SetPortName(s.Text(QStringLiteral("COMPort"), QStringLiteral("COM1")));
  // The file holds the enum's own value, not a speed in baud. Here and below, qBound forces a
  // stored number into the enum's range before the cast: -3 becomes 0, and a number that is too
  // large becomes the last value.
  FComPort->SetBaudRate(TBaudRate(qBound(0, s.Integer(QStringLiteral("BaudRate"), br9600), int(br115200))));
  FComPort->SetByteSize(TByteSize(qBound(0, s.Integer(QStringLiteral("ByteSize"), bs8), int(bs8))));
  FComPort->SetParity(TParity(qBound(0, s.Integer(QStringLiteral("Parity"), ptNONE), int(ptSPACE))));
  FComPort->SetStopbits(TStopbits(qBound(0, s.Integer(QStringLiteral("StopBits"), sb1BITS), int(sb2BITS))));
  FComPort->SetControlDTR(s.Bool(QStringLiteral("DTRControl"), false) ? dtrEnable : dtrDisable);
  FComPort->SetControlRTS(s.Bool(QStringLiteral("RTSControl"), false) ? rtsEnable : rtsDisable);
  if (!FComPort->Connect(false)) {
    MSG("Rotor: error connect to " + FComPort->PortName(), QStringLiteral("Error"));
    return;
  }
  // Empty for controllers such as Orion and HyGain DCU-1, which get no bytes before their first
  // turn.
  if (!FProtocol.Opening.isEmpty()) {
    WriteSerial(FProtocol.Opening);
  }
}

void TSerialRotor::WriteSerial(const QByteArray& Bytes)
{
  // Only a complete write counts as sent; a missing port and a short write are both failures.
  const bool ok = FComPort && FComPort->WriteString(Bytes) == quint32(Bytes.size());
  // Without a port object the name comes from the setting, with the same default as in Open, so
  // the message names the port that would have been used.
  ReportSend(ok, FComPort ? FComPort->PortName() : FSettings.Text(QStringLiteral("COMPort"), QStringLiteral("COM1")));
}

// ProSisTel C: five bytes a second apart. A turn that comes meanwhile (the
// waits process messages) is queued behind the one on the line, so the
// bytes of two turns never mix; waiting in place would nest under the first
// turn's wait.
class TProSisTelCRotor : public TSerialRotor {
public:
  using TSerialRotor::TSerialRotor;
  void Turn(int A) override;

private:
  // A turn is being written; later ones wait in FPendingTurns.
  bool FSending = false;
  std::vector<int> FPendingTurns;
};

// Only the outermost call writes. Suppose 180 arrives while the first byte of 90 waits out its
// gap: the nested call queues 180 and returns, and the outer loop sends it after the last byte of
// 90. Each turn takes about five seconds.
void TProSisTelCRotor::Turn(int A)
{
  FPendingTurns.push_back(A);
  if (FSending) {
    return;
  }
  FSending = true;
  // A copy of the shared flag, since the wait below may destroy this object and FAlive with it.
  const std::shared_ptr<bool> alive = FAlive;
  while (!FPendingTurns.empty()) {
    // The bytes are taken and the entry removed before the first wait, because a nested Turn may
    // add to the vector meanwhile.
    const QByteArray bytes = FProtocol.Turn(FPendingTurns.front());
    FPendingTurns.erase(FPendingTurns.begin());
    for (char byte : bytes) {
      // Written alone; no flush after it, as flushing a tty's output queue
      // drops the byte not yet on the wire.
      WriteSerial(QByteArray(1, byte));
      // The gap follows the last byte too, so the first byte of a queued turn also keeps its
      // distance.
      SleepWithMessages(ProSisTelByteGapMs);
      // The object is gone: leave without touching any member, FSending included.
      if (!*alive) {
        return;
      }
    }
  }
  FSending = false;
}

// The universal serial kind: the operator's template on the serial port.
class TUniversalSerialRotor : public TSerialRotor {
public:
  // The empty protocol has a null Turn function, so this class must override Turn; the inherited
  // one would call through that pointer. Opening and Stop are empty and send nothing.
  explicit TUniversalSerialRotor(const TRotorSettings& Settings) : TSerialRotor(Settings, TSerialRotorProtocol()) {}
  void Turn(int A) override
  {
    const QString prefix = QStringLiteral("COMPort");
    // The Yaesu bytes go out as they are; only the operator's template passes through
    // CharCodesToBytes.
    if (FSettings.Bool(prefix + "_YaesuCommand", false)) {
      WriteSerial(YaesuTurnText(A));
      return;
    }
    const QString text = ExpandDegreeTemplate(FSettings.Text(prefix + "_Degree", QString()), A);
    // Empty when no template is set or its width was refused; the port is then left alone.
    if (!text.isEmpty()) {
      WriteSerial(CharCodesToBytes(text));
    }
  }
};

// The universal web kind: a GET of the address with the turn text appended.
class TUniversalHTTPRotor : public TRotorBackEnd {
public:
  using TRotorBackEnd::TRotorBackEnd;
  // No link is held between turns, so there is no state to report.
  bool Connected() const override { return true; }
  void Turn(int A) override
  {
    const QString text = UniversalTurnText(FSettings, QStringLiteral("HTTP"), A);
    // With message processing; the request shows its own errors.
    HTTPGetText(FSettings.Text(QStringLiteral("HTTP_Addr"), LocalHost) + text, 0, nullptr, true);
  }
};

// The universal UDP kind: the turn text as one datagram.
class TUniversalUDPRotor : public TRotorBackEnd {
public:
  using TRotorBackEnd::TRotorBackEnd;
  bool Connected() const override { return true; }
  void Turn(int A) override
  {
    const QString text = UniversalTurnText(FSettings, QStringLiteral("UDP"), A);
    // The default port 0 is outside the range WriteUDP accepts, so an unset port ends as a
    // reported failure and no datagram leaves.
    WriteUDP(FSettings.Text(QStringLiteral("UDP_Addr"), LocalHost), FSettings.Integer(QStringLiteral("UDP_Port"), 0),
             EncodeText8(text));
  }
};

// The PstRotatorAZ program, spoken to in datagrams.
class TPstRotatorAZRotor : public TRotorBackEnd {
public:
  using TRotorBackEnd::TRotorBackEnd;
  void Open() override;
  void Close() override;
  bool Connected() const override { return FRunning; }
  void Turn(int A) override
  {
    // Without an active transceiver the datagram carries frequency 0 and radio 1.
    TTrxData* active = Trx() ? Trx()->Active() : nullptr;
    Send(PstRotatorAZDatagram(A, ActiveCall().GetQSOEntryCall(), active ? active->TrxFreqTx() : 0,
                              active ? active->NumberRadio() : 1));
  }
  void Stop() override { Send("<PST><STOP>1</STOP></PST>"); }

private:
  int Port() const
  {
    // The default comes from the kind's row in KindTable, 12040. Open watches this same port to
    // see whether the program listens.
    return FSettings.Integer(QStringLiteral("PstRotatorAZ_Port"), RotorKind(trPstRotatorAZ).DefaultPort);
  }
  void Send(const QByteArray& Datagram)
  {
    WriteUDP(FSettings.Text(QStringLiteral("PstRotatorAZ_Addr"), LocalHost), Port(), Datagram);
  }

  // Set only when this back end started the program itself; null while a copy started elsewhere is
  // used.
  std::unique_ptr<TChildProgram> FProgram;
  bool FRunning = false;
};

// PstRotatorAZ is our own child when a path is set and no copy runs yet; an
// empty path means the operator runs it. A started copy counts as running
// once it listens for our datagrams.
void TPstRotatorAZRotor::Open()
{
  const QString path = FSettings.Text(QStringLiteral("PstRotatorAZ_Path"), QStringLiteral("PstRotatorAZ.exe"));
  // Only the file name is looked for, without its folder.
  if (path.isEmpty() || IsProgramRunning(QFileInfo(path).fileName(), false)) {
    FRunning = true;
    return;
  }
  FProgram = std::make_unique<TChildProgram>();
  // The program finds its own files beside it.
  if (path.contains(u'/')) {
    FProgram->WorkingFolder = QFileInfo(path).absolutePath();
  }
  QString error;
  if (!FProgram->Start(path, QStringList(), error)) {
    AddToMessagesList("Rotor: can not start " + path + ": " + error);
    // Dropped so that Close finds no child to stop; FRunning stays false and Connected with it.
    FProgram.reset();
    return;
  }
  const int port = Port();
  const std::shared_ptr<bool> alive = FAlive;
  QElapsedTimer waited;
  waited.start();
  // Polls every 50 ms until the port is bound, the program ends or the time is up. *alive must be
  // tested first, as the other conditions read members, and FProgram next, as Close may have reset
  // it during the sleep.
  while (*alive && FProgram && FProgram->Running() && !UdpPortBound(port) && waited.elapsed() < PstRotatorAZStartMs) {
    SleepWithMessages(50);
  }
  if (!*alive || !FProgram) {
    return;
  }
  // Asked again because the loop also ends on a timeout or a program that quit. On failure
  // FProgram is kept, so Close still deals with a child that is running.
  FRunning = FProgram->Running() && UdpPortBound(port);
  if (!FRunning) {
    AddToMessagesList("Rotor: " + path + " did not start within 5 s");
  }
}

// Touches only a child of our own: PstRotatorAZ_AutoClose decides between Stop and Release. A
// program the operator started is left running, and a second call merely clears FRunning.
void TPstRotatorAZRotor::Close()
{
  if (FProgram) {
    if (FSettings.Bool(QStringLiteral("PstRotatorAZ_AutoClose"), false)) {
      FProgram->Stop();
    } else {
      FProgram->Release();
    }
    FProgram.reset();
  }
  FRunning = false;
}

// The ARS program: service "ARSWIN", topic "RCI".
class TKolpaARSRotor : public TRotorBackEnd {
public:
  using TRotorBackEnd::TRotorBackEnd;
  void Open() override;
  void Close() override
  {
    if (FConversation) {
      FConversation->CloseLink();
      FConversation.reset();
    }
  }
  // Open drops the conversation through Close when the link fails, so after Open its presence
  // stands for the link.
  bool Connected() const override { return FConversation != nullptr; }
  void Turn(int A) override
  {
    // Needs Connected to be true, as the conversation is used directly.
    if (!FConversation->PokeData(QStringLiteral("AZIMUTH"), "GA:" + QByteArray::number(A))) {
      MSG(QStringLiteral("Can not send data to server"), QString());
    }
  }

private:
  // The program's conversation while its link is up.
  std::unique_ptr<TDDEClientConv> FConversation;
};

void TKolpaARSRotor::Open()
{
  const QString service = QStringLiteral("ARSWIN");
  FConversation = DDEClientFactory()();
  QString error;
  QString failure;
  // The link must be set before it can be opened. The first step that fails supplies the message,
  // and an empty text means both worked.
  if (!FConversation->SetLink(service, QStringLiteral("RCI"), error)) {
    failure = "Can not set link to " + service + " !\r\n" + error;
  } else if (!FConversation->OpenLink(error)) {
    failure = "Can not open link " + service + " !\r\n" + error;
  }
  if (!failure.isEmpty()) {
    MSG(failure, QString());
    Close();
  }
}

}  // namespace

const TRotorKind& RotorKind(int Type)
{
  // The range test comes before indexing: -1 and RotorTypeCount both give the row of trNone.
  return KindTable()[Type >= 0 && Type < RotorTypeCount ? Type : trNone];
}

QByteArray YaesuTurnText(int A)
{
  // An azimuth of 45 gives "S\rX2\rM045\r"; the leading "S\r" equals the Stop text of the Yaesu
  // row.
  return QByteArray("S\rX2\rM") + ThreeDigits(A) + CR;
}

QByteArray PstRotatorAZDatagram(int A, const QString& Call, quint64 FreqHz, int Radio)
{
  // The division drops the last digit: 14025507 Hz is sent as 1402550.
  const QString text = "<PST><AZIMUTH>" + QString::number(A) + "</AZIMUTH><CALL>" + Call.toHtmlEscaped() +
                       "</CALL><FREQUENCY>" + QString::number(FreqHz / 10) + "</FREQUENCY><RADIO>" +
                       QString::number(Radio) + "</RADIO><LP>0</LP></PST>";
  return EncodeText8(text);
}

QString ExpandDegreeTemplate(const QString& Template, int A)
{
  // For "M<Degree3>;" and 45: open is 1, widthStart 8 and close 9, so the width is 3 and the
  // result "M045;". A plain "<Degree>" leaves the width at 0 and adds no zeros, and a width
  // shorter than the number does not cut it. Text without a complete placeholder comes back
  // unchanged.
  const int open = Template.indexOf(QStringLiteral("<Degree"));
  const int close = open < 0 ? -1 : Template.indexOf('>', open);
  if (close < 0) {
    return Template;
  }
  // 7 is the length of "<Degree".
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

// ---- TRotorSettings

TRotorSettings::TRotorSettings(const QString& FileName, const QString& Section)
    : FFile(std::make_unique<TQZIniFile>(FileName)), FSection(Section)
{
  // Keeps the file object from saving when it goes, as this class only reads.
  FFile->SaveWhenExit = false;
}

// Defined here, where TQZIniFile is a complete type; the header only declares it, and the
// unique_ptr could not delete it there.
TRotorSettings::~TRotorSettings() = default;

QString TRotorSettings::Text(const QString& Ident, const QString& Default) const
{
  return FFile->ReadString(FSection, Ident, Default);
}

int TRotorSettings::Integer(const QString& Ident, int Default) const
{
  return FFile->ReadInteger(FSection, Ident, Default);
}

bool TRotorSettings::Bool(const QString& Ident, bool Default) const
{
  return FFile->ReadBool(FSection, Ident, Default);
}

// ---- TRotorBackEnd

TRotorBackEnd::~TRotorBackEnd()
{
  *FAlive = false;
}

void TRotorBackEnd::WriteUDP(const QString& Host, int Port, const QByteArray& Bytes)
{
  // Checked before the cast to quint16, which would turn 65537 into port 1.
  bool ok = Port > 0 && Port <= 65535;
  if (ok) {
    try {
      SendUDPDatagram(Host, quint16(Port), Bytes.constData(), int(Bytes.size()));
    } catch (const ESocketError&) {
      // A socket error stops here and becomes a failed send, so callers of Turn and Stop get no
      // exception from it.
      ok = false;
    }
  }
  ReportSend(ok, Host + ":" + QString::number(Port));
}

void TRotorBackEnd::ReportSend(bool Ok, const QString& Target)
{
  if (Ok) {
    FSendFailReported = false;
    return;
  }
  // Three failures in a row give one message; a success followed by another failure gives a second
  // one. The flag belongs to the back end, not to the target.
  if (!FSendFailReported) {
    FSendFailReported = true;
    AddToMessagesList("Rotor: error send command to " + Target);
  }
}

// ---- The factory

std::unique_ptr<TRotorBackEnd> CreateRotorBackEnd(TRotorType Type, const TRotorSettings& Settings)
{
  // There is no default branch: a value outside the enum passes the switch and gets TNoRotor, just
  // as trNone does.
  switch (Type) {
    case trYaesu:
    case trOrion:
    case trRC2800x:
    case trHyGain_DCU_1:
    case trProSisTel_D:
    case trAlpha_Spid:
      return std::make_unique<TSerialRotor>(Settings, RotorKind(Type).Serial);
    case trProSisTel_C:
      return std::make_unique<TProSisTelCRotor>(Settings, RotorKind(Type).Serial);
    case trCOMPort:
      return std::make_unique<TUniversalSerialRotor>(Settings);
    case trHTTP:
      return std::make_unique<TUniversalHTTPRotor>(Settings);
    case trUDP:
      return std::make_unique<TUniversalUDPRotor>(Settings);
    case trPstRotatorAZ:
      return std::make_unique<TPstRotatorAZRotor>(Settings);
    case trKolpa_ARS:
      return std::make_unique<TKolpaARSRotor>(Settings);
    case trNone:
      break;
  }
  return std::make_unique<TNoRotor>(Settings);
}

TRotorBackEndFactory& RotorBackEndFactory()
{
  // Handed out by reference, so assigning to the result replaces the factory for later callers.
  static TRotorBackEndFactory factory = CreateRotorBackEnd;
  return factory;
}
