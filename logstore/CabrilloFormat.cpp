#include "logstore/CabrilloFormat.h"

#include <QRegularExpression>

#include <algorithm>

namespace {

// A band from 50 MHz up: its designator, its edges and the frequency an
// imported designator stands for (inside the band).
struct TCabrilloBand {
  const char* Designator;
  double LowMHz;
  double HighMHz;
  double ReadMHz;
};

const TCabrilloBand Bands[] = {
    {"50", 50, 54, 50},
    {"70", 70, 71, 70},
    {"144", 144, 148, 144},
    {"222", 222, 225, 222},
    {"432", 420, 450, 432},
    {"902", 902, 928, 902},
    {"1.2G", 1240, 1300, 1240},
    {"2.3G", 2300, 2450, 2300},
    {"3.4G", 3300, 3500, 3400},
    {"5.7G", 5650, 5925, 5700},
    {"10G", 10000, 10500, 10000},
    {"24G", 24000, 24250, 24000},
    {"47G", 47000, 47200, 47000},
    {"75G", 75500, 81000, 75500},
    {"122G", 119980, 123000, 122000},
    {"134G", 134000, 149000, 134000},
    {"241G", 241000, 250000, 241000},
    {"LIGHT", 300000, 7.5e9, 300000},
};

// The exchanges of the common contests; a name matches its key and the key
// followed by "-" and an edition. The longer key of two that match wins, so
// "CQ-WW-RTTY" stands before "CQ-WW".
struct TContestLayout {
  const char* Contest;
  TCabrilloLayout Layout;
};

const TContestLayout ContestLayouts[] = {
    {"CQ-WW-RTTY", {3, true}},  // RST, zone, state/province or "DX"
    {"CQ-WW", {2, true}},       // RST, zone
    {"CQ-WPX", {2, true}},      // RST, serial
    {"ARRL-DX", {2, true}},     // RST, state/province or power
    {"ARRL-SS", {4, false}},    // serial, precedence, check, section
    {"IARU-HF", {2, true}},     // RST, ITU zone or society
    {"CQ-VHF", {1, false}},     // grid locator
    {"NAQP", {2, false}},       // name, location
    {"DARC-WAEDC", {2, true}},  // RST, serial
    {"WAEDC", {2, true}},       // the same, as other programs name it
    {"WAE", {2, true}},         // the same
    {"RDXC", {2, true}},        // RST, oblast or serial
};

bool MatchesContest(const QString& Name, const char* Key)
{
  const QLatin1String key(Key);
  return Name == key || (Name.startsWith(key) && Name.size() > key.size() && Name[key.size()] == u'-');
}

bool IsTransmitterNumber(const QString& Word)
{
  return Word.size() == 1 && Word[0].isDigit();
}

bool IsRST(const QString& Word)
{
  static const QRegularExpression rst(QStringLiteral("^[1-5][1-9][1-9]?$"));
  return rst.match(Word).hasMatch();
}

// Whether Word has the shape of a call sign (with portable parts), as
// against a serial, RST, zone, section, name or grid locator.
bool LooksLikeCall(const QString& Word)
{
  // A prefix of letters (or a digit and letters, or a letter and a digit),
  // the area digits and a suffix that ends in a letter: K8MM, 4S7TWG, P29AS,
  // S50A; serials, RSTs, "5NN", sections and names have no such shape.
  static const QRegularExpression base(QStringLiteral("^([A-Z]{1,2}|[0-9][A-Z]{1,2}|[A-Z][0-9])[0-9]+[A-Z0-9]*[A-Z]$"));
  static const QRegularExpression locator(QStringLiteral("^[A-R]{2}[0-9]{2}([A-X]{2})?$"));
  const QString word = Word.toUpper();
  QString longest;
  for (const QString& part : word.split(u'/')) {
    if (part.size() > longest.size()) {
      longest = part;
    }
  }
  return base.match(longest).hasMatch() && !locator.match(longest).hasMatch();
}

// One exchange into its RST and the rest.
void SplitRST(const QStringList& Words, bool WithRST, QString& RST, QString& Exchange)
{
  RST = WithRST ? Words.value(0) : QString();
  Exchange = Words.mid(WithRST ? 1 : 0).join(u' ');
}

TCabrilloExchange ExchangeOf(const QStringList& Sent, const QString& Call, const QStringList& Received, bool WithRST)
{
  TCabrilloExchange result;
  result.Call = Call;
  SplitRST(Sent, WithRST, result.RSTS, result.Sent);
  SplitRST(Received, WithRST, result.RSTR, result.Received);
  return result;
}

std::optional<TCabrilloExchange> SplitByWordCount(int ExchangeWords, bool WithRST, const QStringList& Words)
{
  const qsizetype line = 2 * ExchangeWords + 1;
  const bool withTransmitter = Words.size() == line + 1 && IsTransmitterNumber(Words.back());
  if ((Words.size() != line && !withTransmitter) || !LooksLikeCall(Words[ExchangeWords])) {
    return std::nullopt;
  }
  return ExchangeOf(Words.mid(0, ExchangeWords), Words[ExchangeWords], Words.mid(ExchangeWords + 1, ExchangeWords),
                    WithRST);
}

// The general rule: the first call sign behind the own call ends the sent
// exchange. A received exchange one word longer than the sent one ends in
// the transmitter number; both start with an RST or neither does.
std::optional<TCabrilloExchange> SplitAtFirstCall(const QStringList& Words)
{
  const auto call = std::find_if(Words.begin(), Words.end(), LooksLikeCall);
  if (call == Words.end()) {
    return std::nullopt;
  }
  const qsizetype at = call - Words.begin();
  const QStringList sent = Words.mid(0, at);
  QStringList received = Words.mid(at + 1);
  if (received.size() == sent.size() + 1 && IsTransmitterNumber(received.back())) {
    received.removeLast();
  }
  const bool withRST = sent.size() >= 2 && received.size() >= 2 && IsRST(sent[0]) && IsRST(received[0]);
  return ExchangeOf(sent, *call, received, withRST);
}

}  // namespace

QString CabrilloBandDesignator(double MHz)
{
  for (const TCabrilloBand& band : Bands) {
    if (MHz >= band.LowMHz && MHz <= band.HighMHz) {
      return QLatin1String(band.Designator);
    }
  }
  return QString();
}

std::optional<double> CabrilloFieldMHz(const QString& Field)
{
  const QString field = Field.trimmed().toUpper();
  for (const TCabrilloBand& band : Bands) {
    if (field == QLatin1String(band.Designator)) {
      return band.ReadMHz;
    }
  }
  bool ok = false;
  const qint64 kHz = field.toLongLong(&ok);
  return ok && kHz >= 0 ? std::optional<double>(kHz / 1000.0) : std::nullopt;
}

TCabrilloLayout CabrilloLayout(const QString& Contest)
{
  const QString name = Contest.trimmed().toUpper();
  for (const TContestLayout& contest : ContestLayouts) {
    if (MatchesContest(name, contest.Contest)) {
      return contest.Layout;
    }
  }
  return TCabrilloLayout();
}

std::optional<TCabrilloExchange> SplitCabrilloExchange(const TCabrilloLayout& Layout, const QStringList& Words)
{
  if (Layout.ExchangeWords <= 0) {
    return SplitAtFirstCall(Words);
  }
  return SplitByWordCount(Layout.ExchangeWords, Layout.WithRST, Words);
}
