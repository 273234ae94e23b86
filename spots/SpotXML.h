#pragma once
// The spot XML that the intake sends, one UDP datagram per new spot, to
// outside programs that take N1MM-format spot broadcasts, and the status
// text a local skimmer gets for each of its spots. Every field of the XML is
// escaped, and frequencies always carry "." as decimal separator, so the
// text parses the same whatever the operator's locale. Any thread.

#include "spots/Spot.h"

#include <QString>

// Where the spot XML goes; Send off: nowhere.
struct TSpotXMLTarget {
  bool Send = false;
  QString Host = QStringLiteral("127.0.0.1");
  quint16 Port = 12060;
};

// "dupe", "double mult", "single mult" or empty for a status word.
QString SpotXMLStatus(quint32 CountryStatus);
// The whole datagram text: CR LF line ends, the lines inside <spot> indented
// by five blanks, nothing after </spot>.
QString SpotXMLText(const TSpot& Spot, const QString& StationName);
// Sends the spot's XML when the target is on; a send error is reported in
// the program log only, so a missing receiver never stops the intake.
void SendSpotXML(const TSpot& Spot, const TSpotXMLTarget& Target);

// "SKIMMER/STATUS " + call + " " + kHz with one decimal + " " + the word for
// the status ("DUPE", "NEWCTY", "BNDCTY", "NOTCFM"; in contest operation
// "DUPE", "NEWCTY" for a new multiplier, else "NOTCFM").
QString SkimmerStatusCommand(const TSpot& Spot, bool ContestOpen);
