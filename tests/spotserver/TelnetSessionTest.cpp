#include "spotserver/TelnetSession.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace {

// A session whose actions record what it sends, writes and hands on; a line
// that begins with "DX de" counts as a spot line that gave a spot.
class TelnetSessionTest : public testing::Test {
protected:
  void Start(std::vector<TScript> Scripts)
  {
    FSession = std::make_unique<TTelnetSession>(
        std::move(Scripts), TTelnetSession::TActions{[this](const QByteArray& Bytes) { Sent += Bytes; },
                                                     [this](const QByteArray& Bytes) { Written += Bytes; },
                                                     [this](const QString& Line) {
                                                       Lines << Line;
                                                       return Line.startsWith(QStringLiteral("DX de"));
                                                     }});
  }

  void Receive(const QByteArray& Block) { FSession->HandleBlock(Block); }

  QByteArray Sent;
  QByteArray Written;
  QStringList Lines;

private:
  std::unique_ptr<TTelnetSession> FSession;
};

const QByteArray Spot = "DX de G4ABC:      1830.0  VP8LP                                       1758Z";

TEST_F(TelnetSessionTest, LinesEndAtRunsOfCrLfAndBelAcrossBlocks)
{
  Start({});
  // A block ending in CR and the next beginning with LF end one line; a
  // line split across blocks is handed on once, when its end arrives.
  Receive(Spot + "\a\a\r");
  Receive("\nhello ");
  Receive("there\r\n\r\nlast &amp; &lt;x&gt;\n");
  EXPECT_EQ(Lines, QStringList({QString::fromLatin1(Spot), "hello there", "last & <x>"}));
  EXPECT_EQ(Written, Spot + "\a\a\r\nhello there\r\n\r\nlast &amp; &lt;x&gt;\n");
}

TEST_F(TelnetSessionTest, ALineIsCappedAtFourKiB)
{
  Start({});
  const QByteArray longLine(3000, 'x');
  Receive(longLine);
  Receive(longLine + "\r\nnext\r\n");
  ASSERT_EQ(Lines.size(), 2);
  EXPECT_EQ(Lines[0], QString(TTelnetLineSplitter::MaxLineBytes, u'x'));
  EXPECT_EQ(Lines[1], QStringLiteral("next"));
}

// Telnet commands never reach the text file or the lines; every option is
// refused once, and an escaped 255 stays a data byte.
TEST_F(TelnetSessionTest, TelnetCommandsAreStrippedAndEveryOptionRefusedOnce)
{
  Start({});
  const struct {
    QByteArray Received;
    QByteArray Text;
    QByteArray Replies;
  } cases[] = {
      // DO ECHO, WILL SUPPRESS-GO-AHEAD, DONT and WONT need no answer.
      {"\xff\xfd\x01\xff\xfb\x03\xff\xfe\x05\xff\xfc\x06login: ", "login: ", "\xff\xfc\x01\xff\xfe\x03"},
      // The same requests again get no second refusal.
      {"\xff\xfd\x01\xff\xfb\x03", "", ""},
      // A subnegotiation (terminal type) and a go-ahead vanish whole.
      {"ab\xff\xfa\x18\x01\xff\xf0"
       "cd\xff\xf9"
       "e\xff\xff\n",
       "abcde\xff\n", ""},
      // A command split across blocks.
      {"x\xff", "x", ""},
      {"\xfd\x1f"
       "y\r\n",
       "y\r\n", "\xff\xfc\x1f"},
  };
  for (const auto& c : cases) {
    Sent.clear();
    Written.clear();
    Receive(c.Received);
    EXPECT_EQ(Written, c.Text) << c.Received.toHex().constData();
    EXPECT_EQ(Sent, c.Replies) << c.Received.toHex().constData();
  }
  EXPECT_EQ(Lines, QStringList({QStringLiteral("login: abcde\u00ff"), QStringLiteral("xy")}));
}

TEST_F(TelnetSessionTest, ScriptsAnswerOncePerConnectionAndOnlyBeforeTheFirstSpot)
{
  const struct {
    const char* Why;
    std::vector<QByteArray> Blocks;
    QByteArray Sent;
  } cases[] = {
      {"two prompts in one block", {"login: \r\nPassword: "}, "K1ABC\r\nsecret\r\n"},
      {"a prompt repeated later", {"login: ", "\r\nlogin: "}, "K1ABC\r\n"},
      // Any cluster user can post a prompt inside a spot line.
      {"a prompt inside a spot line", {Spot.left(30) + "login: " + Spot.mid(37) + "\r\n"}, ""},
      {"a prompt inside a spot line split across blocks", {Spot.left(30) + "log", "in: " + Spot.mid(37) + "\r\n"}, ""},
      {"a prompt after the first spot", {Spot + "\r\nPassword: "}, ""},
      {"a prompt before the first spot in its block", {"Password: \r\n" + Spot + "\r\nlogin: "}, "secret\r\n"},
      {"a prompt split across blocks is not seen", {"logi", "n: "}, ""},
  };
  for (const auto& c : cases) {
    Start({{"login: ", "K1ABC"}, {"Password: ", "secret"}, {"", "never"}, {"Name: ", ""}});
    Sent.clear();
    for (const QByteArray& block : c.Blocks) {
      Receive(block);
    }
    EXPECT_EQ(Sent, c.Sent) << c.Why;
  }
}

}  // namespace
