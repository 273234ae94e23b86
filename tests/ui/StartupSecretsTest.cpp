// A settings file from an older version may hold secrets in the clear: the
// program rewrites them protected when it starts, before any store reads
// the file, so none is in the clear after a normal start and exit.

#include "Utils/ProtectedData.h"
#include "tests/ui/MainFormFixture.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

class StartupSecretsTest : public TProgramRun {};

TEST_F(StartupSecretsTest, PlainSecretsAreProtectedAfterAStartAndAnExit)
{
  WriteMainSetting(FData, QStringLiteral("ClubLog"), QStringLiteral("APIKey"), QStringLiteral("plain-api-key-1"));
  WriteMainSetting(FData, QStringLiteral("QRZCOM"), QStringLiteral("KEY"), QStringLiteral("plain-upload-key-2"));
  WriteMainSetting(FData, QStringLiteral("LoTW"), QStringLiteral("TQSLPassword"), QStringLiteral("plain-password-3"));
  Start();
  Stop();
  QFile file(FData + QStringLiteral("/INI/zelqo.ini"));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray text = file.readAll();
  for (const char* secret : {"plain-api-key-1", "plain-upload-key-2", "plain-password-3"}) {
    EXPECT_FALSE(text.contains(secret)) << secret;
  }
  TQZIniFile ini(file.fileName());
  EXPECT_EQ(ReadProtectedString(ini, QStringLiteral("ClubLog"), QStringLiteral("APIKey")),
            QStringLiteral("plain-api-key-1"));
}

}  // namespace
