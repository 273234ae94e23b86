#pragma once
// What the Cabrillo 3.0 reader and writer share about a "QSO:" line: the band
// designators that stand in the frequency field from 50 MHz up, and the field
// layout of a contest's exchange, which the log's CONTEST: tag picks. The
// contest robots read a line by that layout, so the import does the same and
// never guesses a record by shifting its words. Pure functions, any thread.

#include <QString>
#include <QStringList>

#include <optional>

// The designator of the band that holds MHz ("50", "144", "1.2G", "LIGHT");
// empty below 50 MHz and outside every band from there up.
QString CabrilloBandDesignator(double MHz);

// The frequency field of a QSO line in MHz: a band designator gives a
// frequency inside its band, any other integer is kHz. Empty when the field
// is neither.
std::optional<double> CabrilloFieldMHz(const QString& Field);

// The exchange of a contest as its QSO lines hold it, sent and received
// alike: its number of words, the first of them the RST or not. No words:
// the general rule, in which the worked call ends the sent exchange.
struct TCabrilloLayout {
  int ExchangeWords = 0;
  bool WithRST = false;
};

// The layout of the contest named by a CONTEST: tag ("CQ-WW-CW", "ARRL-SS-CW",
// ...); the general rule for any contest not in the table.
TCabrilloLayout CabrilloLayout(const QString& Contest);

// A QSO line's words behind the own call, read by a layout.
struct TCabrilloExchange {
  QString RSTS;
  QString Sent;
  QString Call;
  QString RSTR;
  QString Received;
};

// The exchange and call in Words (the words behind the own call) by Layout;
// one transmitter number (a digit) may follow. The words of an exchange are
// joined by one blank. Empty when the words do not fit the layout or the word
// where the call stands is no call sign.
std::optional<TCabrilloExchange> SplitCabrilloExchange(const TCabrilloLayout& Layout, const QStringList& Words);
