#include "logstore/CabrilloExport.h"

#include "logstore/CabrilloFormat.h"
#include "platform/CodePage.h"

#include <QFile>

#include <cmath>

QStringList CabrilloLocations()
{
  // Every value is trimmed when written, so "VT" needs no trailing blank.
  return {"DX",   "ALA",  "KL7",  "ARIZ", "ARK", "CAL",  "COLO", "CONN", "DEL",  "FLA",  "GA",   "KH6",  "IDA",
          "ILL",  "IND",  "IOWA", "KANS", "KY",  "LA",   "ME",   "MD",   "MASS", "MICH", "MINN", "MISS", "MO",
          "MONT", "NEBR", "NEV",  "NH",   "NJ",  "NMEX", "NY",   "NC",   "NDAK", "OHIO", "OKLA", "ORE",  "PA",
          "RI",   "SC",   "SDAK", "TENN", "TEX", "UTAH", "VT",   "VA",   "WASH", "WVA",  "WIS",  "WYO"};
}

QStringList CabrilloBandCategories()
{
  return {"ALL", "160M", "80M",  "40M",  "20M",  "15M",   "10M",        "6M",         "2M",
          "222", "432",  "902",  "1.2G", "2.3G", "3.4G",  "5.7G",       "10G",        "24G",
          "47G", "75G",  "119G", "142G", "241G", "LIGHT", "VHF-3-BAND", "VHF-FM-ONLY"};
}

QStringList LoadCabrilloContests(const QString& FileName, QString* Error)
{
  QFile file(FileName);
  QStringList names;
  if (file.open(QIODevice::ReadOnly)) {
    const QList<QByteArray> lines = file.readAll().split('\n');
    for (qsizetype i = 1; i < lines.size(); ++i) {
      const QString name = DecodeText8(lines[i]).trimmed();
      if (!name.isEmpty()) {
        names << name;
      }
    }
  }
  if (names.isEmpty() && Error != nullptr) {
    *Error = QStringLiteral("The list of Cabrillo contests is missing or empty:\r\n") + FileName;
  }
  return names;
}

QString CabrilloMode(const QString& Mode)
{
  const QString mode = Mode.trimmed().toUpper();
  if (mode == QLatin1String("SSB") || mode == QLatin1String("AM")) {
    return QStringLiteral("PH");
  }
  if (mode == QLatin1String("CW") || mode == QLatin1String("FM")) {
    return mode;
  }
  return mode == QLatin1String("RTTY") ? QStringLiteral("RY") : QStringLiteral("DG");
}

QString CabrilloRSTExch(const QString& RST, const QString& Exchange)
{
  return PadRight(RST, 3) + u' ' + PadRight(Exchange, 6);
}

QString CabrilloFrequency(double MHz)
{
  const QString designator = CabrilloBandDesignator(MHz);
  if (!designator.isEmpty()) {
    return designator;
  }
  // Whole hertz first, so that 14.025 MHz (stored as 14.0249999...) is 14025.
  return QString::number(std::llround(MHz * 1e6) / 1000);
}

QString GetCabrilloQSOLine(const TSqlStatement& Row, const QString& OwnCall)
{
  const QDateTime moment = QSOMoment(Row);
  const QStringList columns = {
      CabrilloFrequency(RowDouble(Row, "Freq")).rightJustified(5, u' '),
      CabrilloMode(RowText(Row, "Mode")),
      moment.toString(QStringLiteral("yyyy-MM-dd")),
      moment.toString(QStringLiteral("HHmm")),
      PadRight(OwnCall.trimmed(), 13),
      CabrilloRSTExch(RowText(Row, "RSTS"), RowText(Row, "ContestNrSend")),
      PadRight(RowText(Row, "Call"), 13),
      CabrilloRSTExch(RowText(Row, "RSTR"), RowText(Row, "ContestNrReceive")),
      QStringLiteral("0"),
  };
  return u' ' + columns.join(u' ');
}

QStringList CabrilloHeaderLines(const TCabrilloHeader& Header)
{
  const auto tag = [](const char* Name, const QString& Value) {
    return QLatin1String(Name) + QStringLiteral(": ") + Value.trimmed();
  };
  QStringList lines = {
      QStringLiteral("START-OF-LOG: 3.0"),
      tag("LOCATION", Header.Location),
      tag("CONTEST", Header.Contest),
      QStringLiteral("CREATED-BY: Zelqo https://zelqo.org"),
      tag("CALLSIGN", Header.Callsign),
      tag("CATEGORY-ASSISTED", Header.Assisted),
      tag("CATEGORY-BAND", Header.Band),
      tag("CATEGORY-MODE", Header.Mode),
      tag("CATEGORY-OPERATOR", Header.Operator),
      tag("CATEGORY-POWER", Header.Power),
      tag("CATEGORY-STATION", Header.Station),
      tag("CATEGORY-TIME", Header.Time),
      tag("CATEGORY-TRANSMITTER", Header.Transmitter),
      tag("CATEGORY-OVERLAY", Header.Overlay),
      QStringLiteral("CLAIMED-SCORE: 0"),
      tag("OPERATORS", Header.Operators),
      tag("CLUB", Header.Club),
      tag("NAME", Header.Name),
      QString(),
  };
  for (const QString& line : Header.Address) {
    lines << tag("ADDRESS", line);
  }
  for (const QString& line : Header.Soapbox) {
    lines << tag("SOAPBOX", line);
  }
  return lines;
}

bool WriteCabrilloLog(TLogDataModule& Module, TExportTextFile& File, const TCabrilloHeader& Header,
                      const TExportQuery* Query, bool ShowMessages)
{
  for (const QString& line : CabrilloHeaderLines(Header)) {
    File.WriteLine(line);
  }
  if (Query != nullptr) {
    TSqlStatement rows = Query->Prepare(Module);
    const auto writeRow = [&](const TSqlStatement& Row) {
      File.WriteLine(QStringLiteral("QSO:") + GetCabrilloQSOLine(Row, Header.Callsign));
    };
    // The closing tag is written also after a break, so the file stays a log.
    const auto finish = [&File] {
      File.WriteLine(QStringLiteral("END-OF-LOG:"));
      return File.Commit();
    };
    return ExportRows(Module, File.FileName(), rows, Query->RowCount(Module), writeRow, ShowMessages, TExportPoc(),
                      finish);
  }
  File.WriteLine(QStringLiteral("END-OF-LOG:"));
  return File.CommitOrReport();
}
