#include "online/QSLServiceBackEnds.h"

#include "Utils/HTTPSendThread.h"
#include "Utils/MessageBox.h"
#include "Utils/ProgramSettings.h"
#include "Utils/StringUtils.h"

#include <QDir>
#include <QFile>

namespace {

TQSLConfirmations Report(const QByteArray& ADIF)
{
  return {TQSLConfirmations::cfReport, ADIF, QString()};
}

TQSLConfirmations NoEntries(const QString& Line)
{
  return {TQSLConfirmations::cfNoEntries, QByteArray(), Line};
}

TQSLConfirmations KeptAs(const QString& Path)
{
  return {TQSLConfirmations::cfNoReport, QByteArray(), Path};
}

class TLoTWService : public TQSLServiceBackEnd {
public:
  TLoTWService()
      : TQSLServiceBackEnd(qslLoTW, {"LoTW", "LoTW", "LoTW", "LoTW", "LoTWS"},
                           {.UploadFile = true, .SendFile = true, .Download = true, .DownloadQuery = true})
  {
  }
  bool UploadFile(const QString& FileName, QString& Answer, bool ShowError) const override
  {
    return UploadFileToLoTW(FileName, Answer, ShowError);
  }
  // The upload page from its heading to the word "processing."; a page
  // without the heading is captioned as an error.
  QString UploadAnswerPage(const QString& Answer, QString& Caption) const override
  {
    Caption = UploadAddress();
    const qsizetype heading = Answer.indexOf(QLatin1String("<h3>Logbook File Upload</h3>"));
    if (heading < 0) {
      Caption = QStringLiteral("ERROR! ") + Caption;
      return Answer;
    }
    QString shown = Answer.mid(heading);
    const qsizetype processing = shown.indexOf(QLatin1String("processing."));
    if (processing >= 0) {
      shown.truncate(processing + int(qstrlen("processing.")));
    }
    return shown;
  }
  QString DownloadAddress(const TQSLDownloadRequest& Request, QString& Error) const override
  {
    return LoTWDownloadAddress(Request.LoTW, Request.Since, Error);
  }
  TQSLConfirmations ReadConfirmations(const QByteArray& Answer) const override
  {
    return IsCompleteLoTWReport(Answer) ? Report(Answer) : KeptAs(SaveErrorAnswer(Names().Name, Answer));
  }

protected:
  QString UploadAddress() const override { return QSLServiceAddress(qslLoTW) + QStringLiteral("/lotw/upload"); }
};

class TEQSLService : public TQSLServiceBackEnd {
public:
  TEQSLService()
      : TQSLServiceBackEnd(
            qslEQSL, {"eQSL", "eQSL", "eQSL", "eQSL", "eQSLS"},
            {.UploadFile = true, .SendFile = true, .SendQSO = true, .Download = true, .DownloadUnconfirmed = true})
  {
  }
  // The file needs the account: say which part is missing.
  bool ReadyToUpload(bool ShowError) const override
  {
    const QString missing = EQSLAccountMissing();
    if (!missing.isEmpty() && ShowError) {
      MSG(missing, QStringLiteral("Error eQSLUpload!"), mbOK | mbIconError);
    }
    return missing.isEmpty();
  }
  bool UploadFile(const QString& FileName, QString& Answer, bool ShowError) const override
  {
    return UploadToeQSL(FileName, QByteArray(), Answer, ShowError);
  }
  bool UploadQSO(const QByteArray& Body, QString& Answer) const override
  {
    return UploadToeQSL(QString(), Body, Answer, false);
  }
  // The text of the answer page's body.
  QString QSOAnswerLine(const QString& Answer) const override
  {
    QString body;
    return TQSLServiceBackEnd::QSOAnswerLine(GetXmlTagValue(Answer, QStringLiteral("BODY"), true, body) ? body.trimmed()
                                                                                                        : Answer);
  }
  QString DownloadAddress(const TQSLDownloadRequest& Request, QString& Error) const override
  {
    return EQSLDownloadAddress(Request.OnlyConfirmed, Request.Since, Error);
  }
  // A page that links the file.
  TQSLConfirmations ReadConfirmations(const QByteArray& Answer) const override
  {
    if (Answer.contains("<H3>You have no log entries</H3>")) {
      return NoEntries(QStringLiteral("eQSL: You have no log entries"));
    }
    const QString link = EQSLInboxFileLink(Answer);
    const QByteArray adif =
        link.isEmpty() ? QByteArray() : HTTPGetText(QSLServiceAddress(qslEQSL) + u'/' + link, 0, nullptr, false);
    if (adif.toUpper().contains("<EOH>")) {
      return Report(adif);
    }
    QDir().mkpath(DataPath(QStringLiteral("Downloads")));
    const QString errorFile = DataPath(QStringLiteral("Downloads/eQSLdl_Error.txt"));
    WriteDownloadFile(errorFile, adif.isEmpty() ? Answer : adif);
    return KeptAs(errorFile);
  }

protected:
  QString UploadAddress() const override
  {
    return QSLServiceAddress(qslEQSL) + QStringLiteral("/qslcard/ImportADIF.cfm");
  }
};

class TClublogService : public TQSLServiceBackEnd {
public:
  TClublogService()
      : TQSLServiceBackEnd(qslClublog, {"Clublog", "ClubLog", "Clublog", "ClubLog", "ClublogS"},
                           {.UploadFile = true, .SendFile = true, .SendQSO = true, .Download = true})
  {
  }
  bool UploadFile(const QString& FileName, QString& Answer, bool ShowError) const override
  {
    return UploadToClublog(FileName, QByteArray(), Answer, ShowError);
  }
  bool UploadQSO(const QByteArray& Body, QString& Answer) const override
  {
    return UploadToClublog(QString(), Body, Answer, false);
  }
  QString DownloadAddress(const TQSLDownloadRequest& Request, QString& Error) const override
  {
    return ClublogDownloadAddress(Request.Since, Error);
  }
  // The match list, made ADIF.
  TQSLConfirmations ReadConfirmations(const QByteArray& Answer) const override
  {
    if (Answer.trimmed() == "[]") {
      return NoEntries(QStringLiteral("Clublog: You have no log entries"));
    }
    QByteArray adif;
    if (!ClublogMatchesToADIF(Answer, adif)) {
      return KeptAs(SaveErrorAnswer(Names().Name, Answer));
    }
    return Report("<EOH>\r\n" + adif);
  }

protected:
  QString UploadAddress() const override { return QSLServiceAddress(qslClublog) + QStringLiteral("/putlogs.php"); }
};

// Hamlog takes the file from the operator; making it counts as sending.
class THamlogService : public TQSLServiceBackEnd {
public:
  THamlogService()
      : TQSLServiceBackEnd(qslHamlog, {"Hamlog", "Hamlog", "Hamlog", "Hamlog", "HamlogS"},
                           {.UploadFile = true, .FileMarksSent = true})
  {
  }
};

class THRDlogService : public TQSLServiceBackEnd {
public:
  THRDlogService()
      : TQSLServiceBackEnd(qslHRDlog, {"HRDlognet", "HRDlog", cHRDlogDisplayName, cHRDlogDisplayName, ""},
                           {.SendQSO = true})
  {
  }
  // The body carries the upload code of this moment.
  QByteArray QSOBody(const QByteArray& Record) const override { return HRDlogBody(Record); }
  bool UploadQSO(const QByteArray& Body, QString& Answer) const override { return PostToHRDlog(Body, Answer); }
  // The answer line names the service already.
  QString QSOAnswerLine(const QString& Answer) const override { return Answer; }
};

// The QRZ logbook: single QSOs in real time; the file is the operator's to
// upload, and marks nothing.
class TQRZCOMService : public TQSLServiceBackEnd {
public:
  TQRZCOMService()
      : TQSLServiceBackEnd(qslQRZCOM, {"QRZCOM", "QRZCOM", cQRZCOMDisplayName, "QRZCOM", ""},
                           {.UploadFile = true, .SendQSO = true})
  {
  }
  bool UploadQSO(const QByteArray& Body, QString& Answer) const override { return UploadToQRZCOM(Body, Answer); }
};

}  // namespace

bool TQSLServiceBackEnd::UploadFile(const QString& FileName, QString& Answer, bool ShowError) const
{
  Answer = FNames.DisplayName + QStringLiteral(" takes no upload file.");
  return false;
}

QString TQSLServiceBackEnd::UploadAnswerPage(const QString& Answer, QString& Caption) const
{
  Caption = UploadAddress();
  return Answer;
}

bool TQSLServiceBackEnd::UploadQSO(const QByteArray& Body, QString& Answer) const
{
  Answer = FNames.DisplayName + QStringLiteral(" takes no single QSOs.");
  return false;
}

QString TQSLServiceBackEnd::QSOAnswerLine(const QString& Answer) const
{
  return FNames.MessageName + QStringLiteral(": ") + Answer;
}

QString TQSLServiceBackEnd::DownloadAddress(const TQSLDownloadRequest& Request, QString& Error) const
{
  Error = FNames.DisplayName + QStringLiteral(" has no confirmations to download.");
  return QString();
}

TQSLConfirmations TQSLServiceBackEnd::ReadConfirmations(const QByteArray& Answer) const
{
  return KeptAs(SaveErrorAnswer(FNames.Name, Answer));
}

bool WriteDownloadFile(const QString& FileName, const QByteArray& Data)
{
  QFile file(FileName);
  return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(Data) == Data.size() && file.flush();
}

const QList<quint64>& QSLServiceIds()
{
  static const QList<quint64> ids = {qslLoTW, qslEQSL, qslClublog, qslHamlog, qslHRDlog, qslQRZCOM};
  return ids;
}

std::unique_ptr<TQSLServiceBackEnd> CreateQSLService(quint64 Id)
{
  switch (Id) {
    case qslLoTW:
      return std::make_unique<TLoTWService>();
    case qslEQSL:
      return std::make_unique<TEQSLService>();
    case qslClublog:
      return std::make_unique<TClublogService>();
    case qslHamlog:
      return std::make_unique<THamlogService>();
    case qslHRDlog:
      return std::make_unique<THRDlogService>();
    case qslQRZCOM:
      return std::make_unique<TQRZCOMService>();
    default:
      return nullptr;
  }
}

TQSLServiceFactory& QSLServiceFactory()
{
  static TQSLServiceFactory factory = CreateQSLService;
  return factory;
}
