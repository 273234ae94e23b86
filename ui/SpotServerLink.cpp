#include "ui/SpotServerLink.h"

#include "Utils/GlobalTypes.h"
#include "Utils/MessageBox.h"
#include "Utils/RunUtils.h"
#include "spots/SpotFiles.h"

#include <QFileInfo>

#include <stdexcept>

namespace {

const QString WWWSpotCountPrefix = QStringLiteral("WWWSpotCount:");
const QString SkimmerPrefix = QStringLiteral("SKIMMER:");

}  // namespace

void ConnectToExternalProgram(const QString& ProgramFolder, const QString& FileName, const QStringList& Params,
                              std::unique_ptr<TIPCServerQZ>& IPCServerQZ, QString& ID, bool DebugMode)
{
  const QString path = ProgramFolder + FileName;
  ID = IPCChannelName(path);
  IPCServerQZ.reset();
  IPCServerQZ = std::make_unique<TIPCServerQZ>(ID);
  if (DebugMode) {
    return;
  }
  try {
    TerminateProgramByExeName(path, true);
  } catch (const std::runtime_error& E) {
    MSG(QStringLiteral("Can not end ") + path + QStringLiteral(": ") + QString::fromUtf8(E.what()),
        QStringLiteral("Error!"), mbOK | mbIconError);
  }
  if (!QFileInfo::exists(path) || RunProgram(path, Params) == 0) {
    MSG(QStringLiteral("Unable to run ") + path, QStringLiteral("Error!"), mbOK | mbIconError);
  }
}

TSpotServerLink::TSpotServerLink(const QString& ProgramFolder) : FProgramFolder(ProgramFolder) {}

TSpotServerLink::~TSpotServerLink()
{
  DeinitSpotServer();
}

QString TSpotServerLink::SpotServerPath() const
{
  return SpotServerExecutable(FProgramFolder);
}

void TSpotServerLink::LoadSpotServer(const QString& DataFolder)
{
  ConnectToExternalProgram(FProgramFolder, QFileInfo(SpotServerPath()).fileName(), {u'"' + DataFolder + u'"'}, FChannel,
                           FChannelName, false);
  FChannel->SetOnReadEvent([this](TIPCCustomQZ*, const QString& ReadStr) { ClusterRelayReadEvent(ReadStr); });
  QString error;
  FSpotFileMutex = OpenSpotFileMutex(SpotServerPath(), &error);
  if (!FSpotFileMutex) {
    MSG(error, QStringLiteral("Error!"), mbOK | mbIconError);
  }
}

void TSpotServerLink::DeinitSpotServer()
{
  if (FChannel) {
    FChannel->CloseRemoteApp();
  }
  // reset() empties the pointer before the channel is destroyed, so a send
  // from within its destruction finds no channel.
  FChannel.reset();
  FSpotFileMutex.reset();
}

void TSpotServerLink::SendCommandToSpotServer(const QString& Command)
{
  if (FChannel) {
    FChannel->WriteString(Command);
  }
}

void TSpotServerLink::ClusterRelayReadEvent(const QString& ReadStr)
{
  if (ReadStr.startsWith(WWWSpotCountPrefix)) {
    emit WWWSpotCountReceived(ReadStr.mid(WWWSpotCountPrefix.size()));
  } else if (ReadStr.startsWith(SkimmerPrefix)) {
    SkimmerAnswer(ReadStr);
  }
}

// "SKIMMER:" kind ":" call ":" Hz, or "SKIMMER:" x ":" y ":" call ":" Hz.
void TSpotServerLink::SkimmerAnswer(const QString& ReadStr)
{
  const QStringList fields = ReadStr.split(u':');
  if (fields.size() != 4 && fields.size() != 5) {
    return;
  }
  const QString call = fields[fields.size() - 2];
  const quint64 freq = quint64(fields.last().toUInt());
  emit SkimmerSpotReceived(call, freq);
  if (fields.size() == 5) {
    emit SkimmerMenuAsked(call, freq, QPoint(fields[1].toInt(), fields[2].toInt()));
    return;
  }
  const bool insert = fields[1] == QStringLiteral("1") ||
                      (fields[1] == QStringLiteral("2") && ActiveCall().GetQSOEntryCall().isEmpty());
  if (insert) {
    emit SkimmerSpotInsertAsked(call, freq);
  }
}
