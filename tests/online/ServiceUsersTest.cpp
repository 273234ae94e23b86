// The user-list downloads against the loopback fake
// (tests/online/callbooks_peer.py): the least sizes, the old list kept on a
// short answer, the error file, the load from a text file, the wait window
// around each download, and a downloaded call known to the reference data's
// dictionary once a replaced list reloads it.

#include "online/ServiceUsers.h"

#include "Utils/IniFile.h"
#include "Utils/ProgramSettings.h"
#include "logstore/DataBaseModule.h"
#include "tests/online/CallbooksPeer.h"
#include "tests/online/LoopbackPeerTest.h"
#include "tests/support/RecordingMessageSink.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <memory>
#include <mutex>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using ::testing::HasSubstr;

namespace {

QByteArray ReadBytes(const QString& FileName)
{
  QFile file(FileName);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

}  // namespace

class ServiceUsers : public TLoopbackPeerTest<TCallbooksPeer> {
protected:
  void SetUp() override
  {
    TLoopbackPeerTest::SetUp();
    QDir(Folder.path()).mkpath(QStringLiteral("DATA"));
    References = std::make_unique<TDataBaseModule>(Folder.path());
    SetDataBaseModule(References.get());
    TestMessages().Clear();
  }

  void TearDown() override
  {
    SetDataBaseModule(nullptr);
    References.reset();
    TLoopbackPeerTest::TearDown();
  }

  // Whether the reference data's dictionary knows Call as a user of List.
  bool KnownUser(TServiceUserList List, const QString& Call)
  {
    bool users[cServiceUserListCount] = {};
    const std::lock_guard<std::recursive_mutex> guard(References->Lock());
    References->IsUserOf(Call, users[sulLoTW], users[sulEQSL], users[sulHamlog]);
    return users[List];
  }

  // The wait window and the users window as the downloads see them.
  class TNotingWindow final : public TServiceUsersWindow {
  public:
    void ShowWait(const QString& Text) override { Steps << u'+' + Text; }
    void HideWait() override { Steps << QStringLiteral("-"); }
    void RenewWindow(TServiceUserList List) override { Steps << QString::number(List); }
    QStringList Steps;
  };

  void PointAtPeer(TQZIniFile& MainSettings) override
  {
    for (const char* section : {"LoTW", "eQSL", "Hamlog"}) {
      MainSettings.WriteString(QLatin1String(section), QStringLiteral("UsersAddress"), Peer->Base());
    }
  }

  void WriteList(TServiceUserList List, const QByteArray& Text)
  {
    QFile file(ServiceUserListFile(List));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(Text);
  }

  std::unique_ptr<TDataBaseModule> References;
  TNotingWindow Window;
};

TEST_F(ServiceUsers, ShortAnswersKeepTheOldListAndLongOnesReplaceIt)
{
  struct TCase {
    TServiceUserList List;
    int Size;
    bool Replaced;
  };
  const TCase cases[] = {
      {sulLoTW, 700000, false},  {sulLoTW, 700001, true},  {sulEQSL, 0, false},
      {sulHamlog, 50000, false}, {sulHamlog, 50001, true},
  };
  for (const TCase& c : cases) {
    WriteList(c.List, "OLD1CALL\n");
    TestMessages().Clear();
    Peer->SetListSize(c.Size);
    Window.Steps.clear();
    EXPECT_EQ(DownloadServiceUserList(c.List, false, Window), c.Replaced) << c.Size;
    EXPECT_EQ(Window.Steps, (QStringList{u'+' + QLatin1String(ServiceUserListInfo(c.List).WaitText),
                                         QStringLiteral("-"), QString::number(c.List)}));
    // A replaced list reloads the dictionary at once.
    EXPECT_EQ(KnownUser(c.List, QStringLiteral("DL1ABC")), c.Replaced) << c.Size;
    const QByteArray list = ReadBytes(ServiceUserListFile(c.List));
    const QString errorName = QLatin1String(ServiceUserListInfo(c.List).ErrorName);
    if (c.Replaced) {
      EXPECT_TRUE(list.startsWith("CALLSIGNSOFTHELIST,AHEADING\nDL1ABC\n")) << c.Size;
      EXPECT_EQ(TestMessages().Count(), 0u);
    } else {
      EXPECT_EQ(list, QByteArray("OLD1CALL\n")) << c.Size;
      EXPECT_EQ(ReadBytes(Folder.filePath(QStringLiteral("Errors/Error_") + errorName + QStringLiteral(".txt"))).size(),
                c.Size);
      EXPECT_THAT(TestMessages().AllText().toStdString(),
                  HasSubstr(("Error get " + errorName + ":\r\nToo small data received!").toStdString()));
    }
  }
  EXPECT_EQ(Peer->Count(QStringLiteral("/lotw/lotw1.txt")), 2);
  // No temporary file is left beside the list.
  EXPECT_EQ(QDir(Folder.filePath(QStringLiteral("DATA"))).entryList(QDir::Files).size(), 3);
}

TEST_F(ServiceUsers, DeferredDownloadLeavesTheReloadToStartUp)
{
  Peer->SetListSize(50001);
  Main->WriteBool(QStringLiteral("Hamlog"), QStringLiteral("AutoLoadUsers"), true);
  const int lotwBefore = Peer->Count(QStringLiteral("/lotw/"));
  LoadServiceUserListsAtStart(Window);
  EXPECT_EQ(Window.Steps, (QStringList{QStringLiteral("+Download Hamlog users list: "), QStringLiteral("-"),
                                       QString::number(sulHamlog)}));
  EXPECT_FALSE(KnownUser(sulHamlog, QStringLiteral("DL1ABC")));
  EXPECT_EQ(Peer->Count(QStringLiteral("/lotw/")), lotwBefore);
  EXPECT_TRUE(QFile::exists(ServiceUserListFile(sulHamlog)));

  // The call of the downloaded list is known once the dictionary loads.
  TDataBaseModule module(Folder.path());
  {
    const std::lock_guard<std::recursive_mutex> guard(module.Lock());
    module.InitUsersList();
  }
  bool lotw = true, eqsl = true, hamlog = false;
  module.IsUserOf(QStringLiteral("DL1ABC"), lotw, eqsl, hamlog);
  EXPECT_TRUE(hamlog);
  EXPECT_FALSE(lotw || eqsl);
}

TEST_F(ServiceUsers, TextFilesNeedNinetyThousandLines)
{
  const QString file = Folder.filePath(QStringLiteral("members.txt"));
  WriteList(sulEQSL, "OLD1CALL\n");
  for (const int lines : {89999, 90000}) {
    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(QByteArray("AB1CDE\n").repeated(lines));
    out.close();
    TestMessages().Clear();
    const bool accepted = LoadServiceUserListFromFile(sulEQSL, file);
    EXPECT_EQ(accepted, lines == 90000);
    EXPECT_EQ(TestMessages().AllText().contains(QStringLiteral("Too small data!")), !accepted);
    EXPECT_EQ(ReadBytes(ServiceUserListFile(sulEQSL)).size(), accepted ? 7 * lines : 9);
    EXPECT_EQ(KnownUser(sulEQSL, QStringLiteral("AB1CDE")), accepted);
  }
}
