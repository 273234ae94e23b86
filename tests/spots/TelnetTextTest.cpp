// Cluster text arrives in reads that may end anywhere, even inside a UTF-8
// character: the cluster window's lines are whole lines, decoded whole.

#include "Utils/LockRes.h"
#include "spots/ReadSpotThread.h"

#include <QByteArray>
#include <QStringList>

#include <gtest/gtest.h>

namespace {

QStringList Lines(const TThreadsafeStringList& List)
{
  QStringList lines;
  for (int i = 0; i < List.Count(); ++i) {
    lines << List.GetString(i);
  }
  return lines;
}

TEST(TelnetText, ReadsThatEndAnywhereGiveWholeLines)
{
  const QByteArray text =
      "DX de DL1ABC:  14025.0  K1ABC  Gr\xC3\xBC\xC3\x9F aus K\xC3\xB6ln  1200Z\r\nDX de F5XYZ: 7012.0 G4DDD up 2  "
      "1201Z\r\n";
  const QStringList expected{QStringLiteral("DX de DL1ABC:  14025.0  K1ABC  Grüß aus Köln  1200Z"),
                             QStringLiteral("DX de F5XYZ: 7012.0 G4DDD up 2  1201Z")};
  // Every place a read can end, inside a character and at a line end among them.
  for (qsizetype cut = 1; cut < text.size(); ++cut) {
    TThreadsafeStringList list;
    QByteArray unfinished;
    AddTelnetText(text.left(cut), list, unfinished);
    const QStringList last = AddTelnetText(text.mid(cut), list, unfinished);
    EXPECT_EQ(Lines(list), expected) << "cut at " << cut;
    EXPECT_TRUE(unfinished.isEmpty());
    // The read that ends a line hands it on whole, for the message checks.
    if (cut < text.size() - 2) {
      ASSERT_FALSE(last.isEmpty()) << "cut at " << cut;
      EXPECT_EQ(last.last(), expected.last()) << "cut at " << cut;
    }
  }
}

TEST(TelnetText, Windows1252BytesStillReadAndALineStaysOpenUntilItEnds)
{
  TThreadsafeStringList list;
  QByteArray unfinished;
  AddTelnetText("73 de K\xF6ln", list, unfinished);
  EXPECT_EQ(Lines(list), QStringList{QStringLiteral("73 de Köln")});
  EXPECT_FALSE(unfinished.isEmpty());
  AddTelnetText(" tnx\a\a", list, unfinished);
  AddTelnetText("next", list, unfinished);
  EXPECT_EQ(Lines(list), (QStringList{QStringLiteral("73 de Köln tnx"), QStringLiteral("next")}));
}

}  // namespace
