/*
 * Connects radio back ends to OmniRig through one shared server per OmniRig version.
 * ConnectOmniRig creates the server for its first user and marks each radio using it;
 * ReleaseOmniRig removes the mark and drops the server with the last one. A TOmniRig owns no
 * server but looks up its rig on each access, so without one reads give fixed values and writes do
 * nothing. Changes travel the other way, from the server's event to the back end registered by
 * FollowChanges, which copies the values and raises a flag.
 */
#include "station/OmniRig.h"

#include "Utils/MessageBox.h"
#include "platform/OmniRigX.h"

#include <memory>

namespace {

// Users is a bit mask with one bit per radio: radio 1 is 1, radio 2 is 2, both together 3.
// Followers own nothing, so a back end has to take itself out when it is destroyed.
struct TSharedServer {
  std::unique_ptr<TOmniRigX> Server;
  quint32 Users = 0;
  // The back end of each rig that follows this server's changes.
  std::array<TOmniRig*, 2> Followers{};
};

TSharedServer& Shared(bool Version2)
{
  static TSharedServer servers[2];
  return servers[Version2 ? 1 : 0];
}

QString VersionText(bool Version2)
{
  return Version2 ? QStringLiteral("2.X") : QStringLiteral("1.X");
}

// The change event of a server: the back end of the radio with that number
// that follows this server takes the rig's ten values.
void DeliverParamsChange(bool Version2, int RigNumber)
{
  TOmniRig* backEnd = RigNumber == 1 || RigNumber == 2 ? Shared(Version2).Followers[size_t(RigNumber - 1)] : nullptr;
  if (backEnd) {
    backEnd->ParamsChangeEvent(RigNumber);
  }
}

}  // namespace

bool ConnectOmniRig(int TrxNumber, bool Version2)
{
  if (!OmniRigXInstalled()) {
    MSG(QStringLiteral("OmniRig version ") + VersionText(Version2) + QStringLiteral(" is not installed!"),
        QStringLiteral("Error!"));
    return false;
  }
  TSharedServer& shared = Shared(Version2);
  if (!shared.Server) {
    shared.Server = CreateOmniRigX(Version2);
    QString error;
    if (!shared.Server || !shared.Server->Connect(error)) {
      MSG(QStringLiteral("Error connect to OmniRig version ") + VersionText(Version2) + QStringLiteral("!"),
          QStringLiteral("Error!"));
      // A server that failed to connect is dropped, so the next attempt creates a new one instead
      // of taking this one for connected.
      shared.Server.reset();
      return false;
    }
    // The handler captures the version alone and finds the follower when the event comes, so it
    // holds no pointer to a back end that may be gone.
    shared.Server->OnParamsChange = [Version2](int RigNumber, int) { DeliverParamsChange(Version2, RigNumber); };
  }
  shared.Users |= 1u << (TrxNumber - 1);
  return true;
}

void ReleaseOmniRig(int TrxNumber, bool Version2)
{
  TSharedServer& shared = Shared(Version2);
  if (!shared.Server) {
    return;
  }
  // With both radios connected Users is 3: releasing radio 1 leaves 2 and the server stays,
  // releasing radio 2 then gives 0 and ends it.
  shared.Users &= ~(1u << (TrxNumber - 1));
  if (shared.Users == 0) {
    shared.Server->Disconnect();
    shared.Server.reset();
  }
}

bool OmniRigServerExists(bool Version2)
{
  return static_cast<bool>(Shared(Version2).Server);
}

// The first character is skipped and dots and blanks are removed, then each two digits make a
// byte: "$FE.FE 94" becomes FE FE 94. After a false result Bytes holds the pairs before the bad
// one, so the caller must not use it.
bool OmniRigHexCommand(const QByteArray& Command, QByteArray& Bytes)
{
  QByteArray digits = Command.mid(1);
  digits.replace('.', QByteArray()).replace(' ', QByteArray());
  Bytes.clear();
  for (qsizetype i = 0; i + 1 < digits.size(); i += 2) {
    bool ok = false;
    const uint value = digits.mid(i, 2).toUInt(&ok, 16);
    if (!ok) {
      return false;
    }
    Bytes.append(char(value));
  }
  return true;
}

// ------------------------------------------------------------------- TOmniRig

TOmniRig::TOmniRig(int TrxNumber, bool Version2) : FTrxNumber(TrxNumber), FVersion2(Version2) {}

TOmniRig::~TOmniRig()
{
  // The pointer is set only together with the follower slot, so it tells whether there is a slot
  // to clear; otherwise a later event would reach a destroyed object.
  if (FCATParamsChanged) {
    Shared(FVersion2).Followers[size_t(FTrxNumber - 1)] = nullptr;
  }
}

void TOmniRig::FollowChanges(std::atomic<bool>& CATParamsChanged)
{
  if (FTrxNumber == 1 || FTrxNumber == 2) {
    // The flag is kept by address, so it must stay alive as long as events can reach this object.
    FCATParamsChanged = &CATParamsChanged;
    Shared(FVersion2).Followers[size_t(FTrxNumber - 1)] = this;
  }
}

TOmniRigRig* TOmniRig::Rig() const
{
  TOmniRigX* server = Shared(FVersion2).Server.get();
  return server ? server->Rig(FTrxNumber) : nullptr;
}

qint32 TOmniRig::Read(int Which, qint32 WithoutServer) const
{
  const TOmniRigRig* rig = Rig();
  return rig ? rig->Value(TOmniRigValue(Which)) : WithoutServer;
}

void TOmniRig::Write(int Which, qint32 Value)
{
  if (TOmniRigRig* rig = Rig()) {
    rig->SetValue(TOmniRigValue(Which), Value);
  }
}

qint32 TOmniRig::Freq() const
{
  return Read(orFreq, 0);
}
qint32 TOmniRig::FreqA() const
{
  return Read(orFreqA, 0);
}
qint32 TOmniRig::FreqB() const
{
  return Read(orFreqB, 0);
}
quint32 TOmniRig::Mode() const
{
  return quint32(Read(orMode, 1));
}
quint32 TOmniRig::Tx() const
{
  return quint32(Read(orTx, 1));
}
quint32 TOmniRig::Vfo() const
{
  return quint32(Read(orVfo, 1));
}
quint32 TOmniRig::Split() const
{
  return quint32(Read(orSplit, 1));
}
quint32 TOmniRig::Rit() const
{
  return quint32(Read(orRit, 1));
}
quint32 TOmniRig::Xit() const
{
  return quint32(Read(orXit, 1));
}
qint32 TOmniRig::RitOffset() const
{
  return Read(orRitOffset, 0);
}
void TOmniRig::SetFreq(qint32 Value)
{
  Write(orFreq, Value);
}
void TOmniRig::SetFreqA(qint32 Value)
{
  Write(orFreqA, Value);
}
void TOmniRig::SetFreqB(qint32 Value)
{
  Write(orFreqB, Value);
}
void TOmniRig::SetMode(quint32 Value)
{
  Write(orMode, qint32(Value));
}
void TOmniRig::SetTx(quint32 Value)
{
  Write(orTx, qint32(Value));
}
void TOmniRig::SetVfo(quint32 Value)
{
  Write(orVfo, qint32(Value));
}
void TOmniRig::SetSplit(quint32 Value)
{
  Write(orSplit, qint32(Value));
}
void TOmniRig::SetRit(quint32 Value)
{
  Write(orRit, qint32(Value));
}
void TOmniRig::SetXit(quint32 Value)
{
  Write(orXit, qint32(Value));
}
void TOmniRig::SetRitOffset(qint32 Value)
{
  Write(orRitOffset, Value);
}

quint32 TOmniRig::ReadableParams() const
{
  const TOmniRigRig* rig = Rig();
  return rig ? rig->ReadableParams() : 0;
}

quint32 TOmniRig::WriteableParams() const
{
  const TOmniRigRig* rig = Rig();
  return rig ? rig->WriteableParams() : 0;
}

void TOmniRig::SendCustomCommand(const QByteArray& Command, int ReplyLength, const QByteArray& ReplyEnd)
{
  if (Command.isEmpty()) {
    return;
  }
  QByteArray bytes = Command;
  // Only a command starting with "$" is decoded; another one is sent as the bytes it consists of.
  if (Command.startsWith('$') && !OmniRigHexCommand(Command, bytes)) {
    MSG(QStringLiteral("The command ") + QString::fromUtf8(Command) +
            QStringLiteral(" holds a pair that is not a hexadecimal number; nothing was sent."),
        QStringLiteral("Error!"));
    return;
  }
  if (TOmniRigRig* rig = Rig()) {
    rig->SendCustomCommand(bytes, ReplyLength, ReplyEnd);
  }
}

void TOmniRig::SetDTR(bool Value)
{
  if (TOmniRigRig* rig = Rig()) {
    rig->SetDtr(Value);
  }
}

void TOmniRig::SetRTS(bool Value)
{
  if (TOmniRigRig* rig = Rig()) {
    rig->SetRts(Value);
  }
}

void TOmniRig::ParamsChangeEvent(int TrxNumber)
{
  TOmniRigX* server = Shared(FVersion2).Server.get();
  const TOmniRigRig* rig = server ? server->Rig(TrxNumber) : nullptr;
  if (rig && TrxNumber >= 1 && TrxNumber <= 2) {
    for (int i = 0; i < orValueCount; ++i) {
      RigParams[size_t(TrxNumber - 1)][size_t(i)] = rig->Value(TOmniRigValue(i));
    }
  }
  // The flag is raised after the values are stored, so a thread that sees it finds them in place.
  // It is raised even when no rig was there to read.
  if (FCATParamsChanged) {
    *FCATParamsChanged = true;
  }
}
