#include "refdata/SolarPictures.h"

#include "Utils/HTTPSend.h"
#include "Utils/IniFile.h"
#include "Utils/ProgramSettings.h"

namespace {

const char* const DefaultPictures[cSolarPictureCount] = {
    "https://www.hamqsl.com/solar101vhf.php",
    "https://www.hamqsl.com/solar101pic.php",
    "https://www.hamqsl.com/solar101sc.php",
    "https://www.hamqsl.com/solar100sc.php",
    "https://www.hamqsl.com/solarmuf.php",
    "https://www.hamqsl.com/solarsun.php",
    "https://www.hamqsl.com/solarpich.php",
    "https://www.hamqsl.com/solarvhf.php",
    "https://www.hamqsl.com/solar2.php",
    "https://www.hamqsl.com/solar.php",
    "https://www.hamqsl.com/solarbrief.php",
    "https://www.hamqsl.com/solarpic.php",
    "https://www.hamqsl.com/solarn0nbh.php",
    "https://www.hamqsl.com/solarglobe.php",
    "https://www.hamqsl.com/solarmap.php",
    "https://www.hamqsl.com/solarsystem.php",
    "https://www.hamqsl.com/marston.php",
    "https://www.hamqsl.com/solar100.php",
    "https://www.hamqsl.com/solarsmall.php",
    "https://services.swpc.noaa.gov/images/swx-overview-large.gif",
    "https://services.swpc.noaa.gov/images/planetary-k-index.gif",
};

}  // namespace

QStringList SolarPictureURLs()
{
  const TQZIniFile* ini = MainIniFile();
  QStringList urls;
  for (int i = 0; i < cSolarPictureCount; ++i) {
    const QString fallback = QString::fromLatin1(DefaultPictures[i]);
    urls.append(ini ? ini->ReadString(QStringLiteral("SolarIndexMap"), QStringLiteral("Picture%1").arg(i + 1), fallback)
                    : fallback);
  }
  return urls;
}

TSolarPictureDownload::TSolarPictureDownload(const QString& URL, std::function<void(qint64 Bytes)> Progress)
    : FURL(URL), FProgress(std::move(Progress))
{
}

TSolarPictureDownload::~TSolarPictureDownload()
{
  TerminateAndWait();
}

void TSolarPictureDownload::TerminateRequested()
{
  FBreak = true;
}

void TSolarPictureDownload::Execute()
{
  THTTPSend request;
  qint64 received = 0;
  request.SetStatusHook([this, &request, &received](THTTPStatusReason Reason, qint64 Value) {
    if (FBreak) {
      request.Abort();
      return;
    }
    if (Reason == hsrReadCount && FProgress) {
      received += Value;
      FProgress(received);
    }
  });
  if (request.HTTPMethod(QStringLiteral("GET"), FURL) && request.ResultCode() >= 200 && request.ResultCode() < 300) {
    FData = request.Document;
  }
}
