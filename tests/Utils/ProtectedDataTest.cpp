// Protected passwords: the per-user key file, plain values from older files,
// and the web-service log-in that reads them.

#include "Utils/IniFile.h"
#include "Utils/NeighbourServices.h"
#include "Utils/ProgramSettings.h"
#include "Utils/ProtectedData.h"
#include "Utils/SettingsHelpers.h"
#include "tests/support/RecordingMessageSink.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

// Points XDG_CONFIG_HOME at a temporary folder, so that the key file is made there and the key of
// the user who runs the tests is left alone.
class TProtectedDataTest : public testing::Test {
protected:
  void SetUp() override
  {
    // Kept so that TearDown can put it back: the environment is shared by all tests of the
    // process.
    FOldConfig = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", FConfig.path().toUtf8());
  }
  void TearDown() override
  {
    qputenv("XDG_CONFIG_HOME", FOldConfig);
    // The tests register ini files that are local variables and gone by now; the global pointers
    // must not outlive them.
    SetMainIniFile(nullptr);
    SetViewIniFile(nullptr);
  }

  QTemporaryDir FConfig;
  QByteArray FOldConfig;
};

TEST_F(TProtectedDataTest, ProtectedTextRoundTripsUnderAPrivateKeyFile)
{
  const QString secret = QStringLiteral("p&ss wörd<1>");
  const QString stored = ProtectText(secret);
  EXPECT_TRUE(IsProtectedText(stored));
  // A piece of the secret in plain ASCII, which would be found if the text were stored as it is.
  EXPECT_FALSE(stored.contains(QStringLiteral("ss w")));
  EXPECT_NE(ProtectText(secret), stored);  // a fresh nonce each time

  QString plain;
  EXPECT_TRUE(UnprotectText(stored, plain));
  EXPECT_EQ(plain, secret);

  struct stat info {};
  ASSERT_EQ(::stat(QFile::encodeName(ProtectedDataKeyFile()).constData(), &info), 0);
  // The mask leaves only the permission bits; 0600 lets the owner read and write and gives nobody
  // else access.
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  EXPECT_EQ(info.st_size, 32);
  EXPECT_TRUE(ProtectedDataKeyFile().startsWith(FConfig.path() + QStringLiteral("/Zelqo/")));
  // Empty text stays empty and gets no protected form, so a blank password can still be recognised
  // as blank.
  EXPECT_EQ(ProtectText(QString()), QString());
}

TEST_F(TProtectedDataTest, PlainValuesReadAsTheyStandAndForeignOrDamagedOnesFail)
{
  QString plain;
  EXPECT_TRUE(UnprotectText(QStringLiteral("old-plain"), plain));
  EXPECT_EQ(plain, QStringLiteral("old-plain"));

  const QString stored = ProtectText(QStringLiteral("secret"));
  QString damaged = stored;
  // Writes "B" over an "A" and "A" over anything else, so the character is sure to change.
  damaged[10] = damaged[10] == QLatin1Char('A') ? QLatin1Char('B') : QLatin1Char('A');
  EXPECT_FALSE(UnprotectText(damaged, plain));
  // The variable still held "old-plain" from above; a failed read must clear it and not leave an
  // old value for the caller.
  EXPECT_TRUE(plain.isEmpty());

  // Another user's key (a new key file) can't read it.
  QTemporaryDir other;
  qputenv("XDG_CONFIG_HOME", other.path().toUtf8());
  // Called only to make the second key file; the result is not needed.
  ProtectText(QStringLiteral("makes the other key"));
  EXPECT_FALSE(UnprotectText(stored, plain));
  EXPECT_EQ(TestMessages().Count(), 0u);
}

TEST_F(TProtectedDataTest, CallbookLoginIsReadFromTheServiceStoreAndHtmlEncoded)
{
  TQZIniFile main{QString()};
  TQZIniFile view{QString()};
  SetMainIniFile(&main);
  SetViewIniFile(&view);
  main.WriteString(QStringLiteral("QRZcom"), QStringLiteral("Login"), QStringLiteral("a&b"));
  WriteCallbookPassword(QStringLiteral("QRZcom"), QStringLiteral("x<\"y\">"));
  // The password went to the main file in protected form, although the caller passed plain text.
  EXPECT_TRUE(IsProtectedText(main.ReadString(QStringLiteral("QRZcom"), QStringLiteral("Password"), QString())));

  QString login;
  QString password;
  EXPECT_TRUE(ReadCallbookLogin(QStringLiteral("QRZcom"), login, password));
  // The encoding happens on reading: the file holds "a&b", the caller gets "a&amp;b".
  EXPECT_EQ(login, QStringLiteral("a&amp;b"));
  EXPECT_EQ(password, QStringLiteral("x&lt;&quot;y&quot;&gt;"));

  // With SaveInView the accounts come from the view's file; a plain one there
  // is read as it stands.
  main.WriteBool(QStringLiteral("QSLService"), QStringLiteral("SaveInView"), true);
  view.WriteString(QStringLiteral("QRZcom"), QStringLiteral("Login"), QStringLiteral("viewer"));
  view.WriteString(QStringLiteral("QRZcom"), QStringLiteral("Password"), QStringLiteral("plain"));
  EXPECT_TRUE(ReadCallbookLogin(QStringLiteral("QRZcom"), login, password));
  EXPECT_EQ(login, QStringLiteral("viewer"));
  EXPECT_EQ(password, QStringLiteral("plain"));
  // Reading was enough to replace the plain password in the view's file with a protected one.
  EXPECT_TRUE(IsProtectedText(view.ReadString(QStringLiteral("QRZcom"), QStringLiteral("Password"), QString())));
  EXPECT_EQ(TestMessages().Count(), 0u);
}

TEST_F(TProtectedDataTest, APlainPasswordOfAnOlderFileIsSavedProtected)
{
  const QString fileName = FConfig.filePath(QStringLiteral("zelqo.ini"));
  QFile file(fileName);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  // One section with a plain password and one with an empty password, to show that only the first
  // is rewritten.
  file.write("[HamQTH]\r\nLogin=N0CALL\r\nPassword=old secret\r\n[QRZCOM]\r\nPassword=\r\n");
  file.close();
  {
    // The inner block matters: the changed values reach the disk when the ini object is destroyed,
    // and the file is read again after that.
    TQZIniFile ini(fileName);
    EXPECT_EQ(ReadProtectedString(ini, QStringLiteral("HamQTH"), QStringLiteral("Password")),
              QStringLiteral("old secret"));
    EXPECT_EQ(ReadProtectedString(ini, QStringLiteral("QRZCOM"), QStringLiteral("Password")), QString());
    EXPECT_TRUE(ini.Changed());
  }
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray saved = file.readAll();
  file.close();
  EXPECT_FALSE(saved.contains("old secret")) << saved.toStdString();
  // The empty password is still written as empty, with no protected text in its place.
  EXPECT_TRUE(saved.contains("QRZCOM]\r\nPassword=\r\n")) << saved.toStdString();
  TQZIniFile reread(fileName);
  EXPECT_TRUE(IsProtectedText(reread.ReadString(QStringLiteral("HamQTH"), QStringLiteral("Password"), QString())));
  EXPECT_EQ(ReadProtectedString(reread, QStringLiteral("HamQTH"), QStringLiteral("Password")),
            QStringLiteral("old secret"));
  // A value that is already protected is read without being written again, so the file is
  // converted once and then left alone.
  EXPECT_FALSE(reread.Changed());
  EXPECT_EQ(TestMessages().Count(), 0u);
}

TEST_F(TProtectedDataTest, APlainPasswordStaysReadableWhenNoKeyCanBeMade)
{
  // The configuration folder is a plain file: no key file can be made.
  const QString blocked = FConfig.filePath(QStringLiteral("blocked"));
  QFile file(blocked);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.close();
  // Set only after the plain file exists, so every attempt to make a key below this path has to
  // fail.
  qputenv("XDG_CONFIG_HOME", blocked.toUtf8());
  TQZIniFile ini{QString()};
  ini.WriteString(QStringLiteral("HamQTH"), QStringLiteral("Password"), QStringLiteral("old secret"));
  EXPECT_EQ(ReadProtectedString(ini, QStringLiteral("HamQTH"), QStringLiteral("Password")),
            QStringLiteral("old secret"));
  // The stored value must stay plain here; replacing it without a key would lose the password.
  EXPECT_EQ(ini.ReadString(QStringLiteral("HamQTH"), QStringLiteral("Password"), QString()),
            QStringLiteral("old secret"));
  EXPECT_EQ(TestMessages().Count(), 0u);
}

TEST_F(TProtectedDataTest, BlankLoginShowsWhereToSetItWithoutThePassword)
{
  TQZIniFile main{QString()};
  SetMainIniFile(&main);
  // Only the password is set. The missing login alone makes the read fail.
  WriteCallbookPassword(QStringLiteral("HamQTH"), QStringLiteral("TopSecret"));
  QString login;
  QString password;
  EXPECT_FALSE(ReadCallbookLogin(QStringLiteral("HamQTH"), login, password));
  // ASSERT, because the next line takes the first message and there must be one.
  ASSERT_EQ(TestMessages().Count(), 1u);
  const TRecordedMessage box = TestMessages().Messages()[0];
  EXPECT_EQ(box.Caption, QStringLiteral("Error!"));
  EXPECT_TRUE(box.Text.endsWith(QStringLiteral(
      "Login or password for HamQTH is blank!\r\nSetup->Callbooks->Insert data from HamQTH - unselect\r\nOR\r\n"
      "Setup->LotW/eQSL/..->Set login and password for HamQTH.")));
  EXPECT_FALSE(box.Text.contains(QStringLiteral("TopSecret")));
}

}  // namespace
