#include "online/CheckNewVersion.h"

#include "Utils/FileUtils.h"
#include "Utils/HTTPSendThread.h"
#include "Utils/RunUtils.h"
#include "online/Minisign.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QUrl>

namespace {

const QByteArray cLinkStart = QByteArrayLiteral("<a href=\"Zelqo3Setup_build_");
const QByteArray cLinkEnd = QByteArrayLiteral(".exe");
const QString cPreReleaseFolder = QStringLiteral("prerelease/");

QByteArray FetchListing(const QString& URL)
{
  if (!IsHTTPSAddress(URL)) {
    return {};
  }
  return HTTPGetText(URL, 0, nullptr, false);
}

QByteArray Download(const QString& URL, const std::atomic<bool>* DoBreak)
{
  if (!IsHTTPSAddress(URL)) {
    return {};
  }
  QBuffer stream;
  stream.open(QIODevice::ReadWrite);
  HTTPGetStream(stream, URL, 0, DoBreak, false);
  return stream.data();
}

bool BrokenOff(const std::atomic<bool>* DoBreak)
{
  return DoBreak != nullptr && DoBreak->load();
}

}  // namespace

QString DefaultReleaseFolderURL()
{
  return QStringLiteral("https://zelqo.org/releases/");
}

QString UpdatePublicKeyName()
{
  return QStringLiteral("zelqo-release.pub");
}

quint32 HighestBuild(const QByteArray& Listing)
{
  quint32 highest = 0;
  qsizetype start = Listing.indexOf(cLinkStart);
  while (start >= 0) {
    start += cLinkStart.size();
    const qsizetype end = Listing.indexOf(cLinkEnd, start);
    if (end < 0) {
      break;
    }
    bool ok = false;
    const quint32 build = Listing.mid(start, end - start).toUInt(&ok);
    highest = std::max(highest, ok ? build : 0U);
    start = Listing.indexOf(cLinkStart, end);
  }
  return highest;
}

QString InstallerFileName(quint32 Build)
{
  return QStringLiteral("Zelqo3Setup_build_") + QString::number(Build) + QStringLiteral(".exe");
}

bool IsHTTPSAddress(const QString& URL)
{
  const QUrl url(URL);
  return url.isValid() && url.scheme() == QLatin1String("https") && !url.host().isEmpty();
}

TCheckNewVerThread::TCheckNewVerThread(const TUpdateSource& Source,
                                       std::function<void(quint32 Release, quint32 PreRelease)> OnDone)
    : FSource(Source), FOnDone(std::move(OnDone))
{
}

TCheckNewVerThread::~TCheckNewVerThread()
{
  TerminateAndWait();
}

void TCheckNewVerThread::Execute()
{
  LastRelease = HighestBuild(FetchListing(FSource.ReleaseFolderURL));
  LastPreRelease = HighestBuild(FetchListing(FSource.ReleaseFolderURL + cPreReleaseFolder));
  TThreadHelper::SynchronizeSafe(this, [this] {
    if (FOnDone) {
      FOnDone(LastRelease, LastPreRelease);
    }
  });
}

QString InstallerURL(const TUpdateSource& Source, quint32 Build, bool PreRelease)
{
  return Source.ReleaseFolderURL + (PreRelease ? cPreReleaseFolder : QString()) + InstallerFileName(Build);
}

QString DownloadInstaller(const TUpdateSource& Source, quint32 Build, bool PreRelease, const std::atomic<bool>* DoBreak,
                          QString& Error)
{
  Error.clear();
  const QString url = InstallerURL(Source, Build, PreRelease);
  if (!IsHTTPSAddress(url)) {
    Error = QStringLiteral("The release folder is not an HTTPS address: ") + Source.ReleaseFolderURL;
    return {};
  }
  const QByteArray data = Download(url, DoBreak);
  if (data.isEmpty() || BrokenOff(DoBreak)) {
    return {};
  }
  const QByteArray signature = Download(url + QStringLiteral(".minisig"), DoBreak);
  if (BrokenOff(DoBreak)) {
    return {};
  }
  QByteArray key;
  QString reason;
  if (!ReadFromFile(Source.PublicKeyFile, key)) {
    reason = QStringLiteral("the public key ") + Source.PublicKeyFile + QStringLiteral(" cannot be read");
  } else if (signature.isEmpty()) {
    reason = QStringLiteral("it has no signature");
  }
  if (!reason.isEmpty() || !VerifyMinisign(data, signature, key, reason)) {
    Error = QStringLiteral("The downloaded ") + InstallerFileName(Build) +
            QStringLiteral(" was deleted and is not run: ") + reason + u'.';
    return {};
  }
  const QString folder = ForceFolder(Source.InstallerFolder) == 2 ? QString() : Source.InstallerFolder;
  const QString file = QDir(folder).filePath(InstallerFileName(Build));
  if (!WriteToFile(file, data)) {
    Error = QStringLiteral("Can not write ") + file;
    return {};
  }
  return file;
}

bool StartReload(const QString& Reload, const QString& Installer)
{
  return RunProgram(Reload, {Installer}) != 0;
}
