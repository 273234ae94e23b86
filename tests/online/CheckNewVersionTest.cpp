/*
 * Runs the update check from the folder listing to the start of the restarter against a loopback
 * HTTPS server. Two tests need no server: they pick the highest build from listing text and decide
 * whether it is news. For the others the fixture makes a key pair, fills a release folder, starts
 * the server and then sets the source that the thread and the download read. PublishInstaller adds
 * build 1210, signed or not, and has to run before the step that looks for it. The last test
 * drives the form through a refused and an accepted download.
 */
#include "online/CheckNewVersion.h"

#include "Utils/HTTPSend.h"
#include "Utils/IniFile.h"
#include "Utils/ThreadHelper.h"
#include "online/Minisign.h"
#include "online/gui/CheckNewVersionForm.h"
#include "tests/online/HttpPeer.h"
#include "tests/support/RecordingMessageSink.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using testing::HasSubstr;

namespace {

// One self-signed certificate plays both parts: the server presents it and the client is told to
// trust it.
const QString TestCertificate = QStringLiteral(ZELQO_SOURCE_DIR "/tests/online/data/selfsigned.pem");
const QByteArray Installer = "an installer of build 1210\n";

// True only if minisign ran to a normal end with exit code 0. A program that is not installed or
// does not finish in time gives false, so the asserting callers stop there.
bool RunMinisign(const QStringList& Arguments)
{
  QProcess minisign;
  minisign.start(QStringLiteral("minisign"), Arguments);
  // With its input closed, minisign meets the end of input at a prompt and cannot wait for an
  // answer.
  minisign.closeWriteChannel();
  return minisign.waitForFinished() && minisign.exitStatus() == QProcess::NormalExit && minisign.exitCode() == 0;
}

// ASSERT_TRUE needs a void function and leaves only this one, so after a failed open the caller
// goes on with the failure recorded. The bytes are flushed when the file object closes on return.
void WriteFile(const QString& Name, const QByteArray& Bytes)
{
  QFile file(Name);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(Bytes);
}

// A missing file reads as empty, which lets a test poll for a file that another process has yet to
// write.
QByteArray ReadFile(const QString& Name)
{
  QFile file(Name);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The program runs, so the check's completion reaches the main thread.
struct TProgramRunning {
  TProgramRunning() { AppState = asRunning; }
  // Resetting in the destructor covers a failed ASSERT too, which returns from the test early.
  ~TProgramRunning() { AppState = asCreated; }
};

// A release folder on a loopback HTTPS server whose certificate the test
// trusts, with installers signed by a key made for the test; the program
// folder holds that key's public half.
class UpdateCheck : public testing::Test {
protected:
  void SetUp() override
  {
    // Messages of earlier tests would otherwise be found by the text searches on the sink.
    TestMessages().Clear();
    SetHTTPCertificateAuthorities(TestCertificate);
    ASSERT_TRUE(QDir().mkpath(Folder(QStringLiteral("web/prerelease"))));
    ASSERT_TRUE(QDir().mkpath(Folder(QStringLiteral("program"))));
    // The key is made without a password so that later signing can run unattended. The secret half
    // lies outside the served web folder.
    ASSERT_TRUE(RunMinisign({QStringLiteral("-G"), QStringLiteral("-W"), QStringLiteral("-p"),
                             Folder(QStringLiteral("program/")) + UpdatePublicKeyName(), QStringLiteral("-s"),
                             Folder(QStringLiteral("key.sec"))}));
    // 1205 and 1198 stay below the 1210 published later, and "beta" is no number. The pre-release
    // 1211 is higher than every release, so a mix-up of the two folders would show in the result.
    for (const char* name : {"web/Zelqo3Setup_build_1205.exe", "web/Zelqo3Setup_build_1198.exe",
                             "web/Zelqo3Setup_build_beta.exe", "web/prerelease/Zelqo3Setup_build_1211.exe"}) {
      WriteFile(Folder(QLatin1String(name)), "old");
    }
    // The server starts once its files exist, and the address can only be built afterwards because
    // it holds the server's port.
    FPeer = std::make_unique<THttpPeer>(Folder(QStringLiteral("web")), QStringList{TestCertificate});
    ASSERT_TRUE(FPeer->Listening);
    FSource.ReleaseFolderURL = QStringLiteral("https://127.0.0.1:%1/").arg(FPeer->Port);
    // This folder is not created here. Until a download or a test makes it, InstallerFiles finds
    // nothing and returns an empty list.
    FSource.InstallerFolder = Folder(QStringLiteral("data/Installer"));
    FSource.PublicKeyFile = Folder(QStringLiteral("program/")) + UpdatePublicKeyName();
  }

  void TearDown() override { SetHTTPCertificateAuthorities(QString()); }

  QString Folder(const QString& Name) const { return FRoot.filePath(Name); }

  // Build 1210's installer in the release folder, signed as Signing says.
  void PublishInstaller(const QStringList& Signing)
  {
    const QString file = Folder(QStringLiteral("web/Zelqo3Setup_build_1210.exe"));
    // Rewriting the file on each call also undoes whatever a test did to its bytes.
    WriteFile(file, Installer);
    // An empty list skips the signing but leaves a signature from an earlier call in place; a test
    // that needs none must remove it first.
    if (!Signing.isEmpty()) {
      ASSERT_TRUE(RunMinisign(QStringList{QStringLiteral("-S"), QStringLiteral("-s"), Folder(QStringLiteral("key.sec")),
                                          QStringLiteral("-m"), file} +
                              Signing));
    }
  }

  QStringList InstallerFiles() const { return QDir(Folder(QStringLiteral("data/Installer"))).entryList(QDir::Files); }

  // Declared first so that the folder is removed last, after the server that reads from it is
  // gone.
  QTemporaryDir FRoot;
  std::unique_ptr<THttpPeer> FPeer;
  TUpdateSource FSource;
};

}  // namespace

TEST(UpdateListing, TheHighestBuildOfTheInstallerLinks)
{
  // The highest number wins wherever it stands in the listing. In the third case the link breaks
  // off before its extension, so its 12 does not count and the result is 0.
  const struct {
    const char* Listing;
    quint32 Build;
  } cases[] = {
      {"<a href=\"Zelqo3Setup_build_1205.exe\"><a href=\"Zelqo3Setup_build_1210.exe\">"
       "<a href=\"Zelqo3Setup_build_1198.exe\">",
       1210},
      // A build part that is no number counts 0 and the search goes on.
      {"<a href=\"Zelqo3Setup_build_x1.exe\"><a href=\"Zelqo3Setup_build_7.exe\">", 7},
      {"<a href=\"Zelqo3Setup_build_12", 0},
      {"<html>empty</html>", 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(HighestBuild(c.Listing), c.Build) << c.Listing;
  }
  // The scheme decides, and plain HTTP is refused even for the loopback address.
  EXPECT_FALSE(IsHTTPSAddress(QStringLiteral("http://127.0.0.1/")));
  EXPECT_FALSE(IsHTTPSAddress(QStringLiteral("ftp://example.org/")));
  EXPECT_TRUE(IsHTTPSAddress(QStringLiteral("https://example.org/releases/")));
}

TEST(UpdateListing, NewsAgainstTheRunningBuildAndTheNotRemindedOne)
{
  const struct {
    quint32 Running, Release, NotReminded;
    bool New, StartupNews;
  } cases[] = {
      {1205, 1210, 0, true, true},
      {1210, 1210, 0, false, false},    // the running build is the newest
      {1205, 1210, 1210, true, false},  // asked not to be reminded of 1210
      {1205, 1211, 1210, true, true},   // but 1211 is news again
  };
  for (const auto& c : cases) {
    TUpdateFindings f;
    f.RunningBuild = c.Running;
    f.LastRelease = c.Release;
    f.NotReminderRelease = c.NotReminded;
    // NewRelease compares only the two builds, while StartupNews also honours the build not to be
    // reminded of. That is why the third case expects true here and false below.
    EXPECT_EQ(f.NewRelease(), c.New) << c.Release;
    EXPECT_EQ(f.StartupNews(), c.StartupNews) << c.Release << " " << c.NotReminded;
  }
  // The release fields keep their defaults, so the pre-release alone can make news, and it counts
  // only once CheckPreRelease is set.
  TUpdateFindings pre;
  pre.RunningBuild = 1205;
  pre.LastPreRelease = 1211;
  EXPECT_FALSE(pre.StartupNews());
  pre.CheckPreRelease = true;
  EXPECT_TRUE(pre.StartupNews());
}

TEST_F(UpdateCheck, TheThreadReadsBothListingsOverHTTPS)
{
  TProgramRunning running;
  PublishInstaller({});
  quint32 release = 0;
  quint32 preRelease = 0;
  bool done = false;
  // The callback writes to locals declared before the thread, so they outlive it. It sets done
  // last, after both numbers are in place.
  TCheckNewVerThread thread(FSource, [&](quint32 Release, quint32 PreRelease) {
    release = Release;
    preRelease = PreRelease;
    done = true;
  });
  thread.Start();
  ASSERT_TRUE(WaitForCondition(20000, [&done] { return done; }));
  // An unsigned installer is enough here, as the listing is read for names only: 1210 beats 1205
  // and 1198.
  EXPECT_EQ(release, 1210U);
  EXPECT_EQ(preRelease, 1211U);

  // The same server by plain HTTP is not asked.
  FSource.ReleaseFolderURL.replace(QStringLiteral("https:"), QStringLiteral("http:"));
  done = false;
  TCheckNewVerThread plain(FSource, [&](quint32 Release, quint32) {
    release = Release;
    done = true;
  });
  plain.Start();
  ASSERT_TRUE(WaitForCondition(20000, [&done] { return done; }));
  // The variable still held 1210 from the first check, so the 0 must have come from this callback.
  EXPECT_EQ(release, 0U);
}

TEST_F(UpdateCheck, OnlyADownloadWithAValidSignatureIsKept)
{
  const struct {
    const char* Name;
    QStringList Signing;
    bool Kept;
  } cases[] = {
      {"prehashed signature", {QStringLiteral("-t"), QStringLiteral("a trusted comment")}, true},
      {"legacy signature", {QStringLiteral("-l")}, true},
      {"no signature", {}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    // Without this the last case would find the signature left by the legacy case and be accepted.
    QFile::remove(Folder(QStringLiteral("web/Zelqo3Setup_build_1210.exe.minisig")));
    PublishInstaller(c.Signing);
    QString error;
    const QString file = DownloadInstaller(FSource, 1210, false, nullptr, error);
    EXPECT_EQ(!file.isEmpty(), c.Kept) << error.toStdString();
    EXPECT_EQ(InstallerFiles().size(), c.Kept ? 1 : 0);
    if (c.Kept) {
      EXPECT_EQ(ReadFile(file), Installer);
      // The kept file must go before the next case, or the last one would count 1 file where it
      // expects 0.
      QFile::remove(file);
    } else {
      EXPECT_THAT(error.toStdString(), HasSubstr("was deleted"));
    }
  }

  // A signature of another file does not pass for this one.
  PublishInstaller({QStringLiteral("-t"), QStringLiteral("t")});
  // The signature was made over the former bytes, so it is well formed and from the right key but
  // belongs to other content.
  WriteFile(Folder(QStringLiteral("web/Zelqo3Setup_build_1210.exe")), "a tampered installer\n");
  QString error;
  EXPECT_TRUE(DownloadInstaller(FSource, 1210, false, nullptr, error).isEmpty());
  EXPECT_THAT(error.toStdString(), HasSubstr("does not match"));
  EXPECT_TRUE(InstallerFiles().isEmpty());
}

TEST_F(UpdateCheck, ABrokenOffDownloadLeavesTheInstallerFolderUnchanged)
{
  PublishInstaller({QStringLiteral("-t"), QStringLiteral("t")});
  ASSERT_TRUE(QDir().mkpath(FSource.InstallerFolder));
  WriteFile(FSource.InstallerFolder + QStringLiteral("/Zelqo3Setup_build_1210.exe"), "kept from before");
  // The flag is set before the download starts, and the installer carries a good signature, so
  // only the break can be why nothing is returned.
  const std::atomic<bool> broken{true};
  QString error;
  EXPECT_TRUE(DownloadInstaller(FSource, 1210, false, &broken, error).isEmpty());
  // A break is no failure: the path is empty and so is the error text.
  EXPECT_TRUE(error.isEmpty());
  EXPECT_EQ(ReadFile(FSource.InstallerFolder + QStringLiteral("/Zelqo3Setup_build_1210.exe")), "kept from before");
}

TEST_F(UpdateCheck, DownloadAndInstallStartsTheRestarterOnlyWithAVerifiedFile)
{
  // The program folder's restarter writes what it was started with.
  ASSERT_TRUE(QDir().mkpath(Folder(QStringLiteral("program"))));
  const QString started = Folder(QStringLiteral("started.txt"));
  const QString reload = Folder(QStringLiteral("program/Reload"));
  // The script writes its own path and its first argument, one per line, which shows both that it
  // ran and which installer it was given.
  WriteFile(reload, ("#!/bin/sh\nprintf '%s\\n%s\\n' \"$0\" \"$1\" > '" + started + "'\n").toUtf8());
  QFile::setPermissions(reload, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  TQZIniFile ini(Folder(QStringLiteral("zelqo.ini")));
  // The form takes the release address from the settings, unlike the tests above, which pass
  // FSource itself.
  ini.WriteString(QStringLiteral("MainSetup"), QStringLiteral("ReleaseFolderURL"), FSource.ReleaseFolderURL);
  TUpdateContext context;
  context.MainIni = &ini;
  context.ProgramFolder = Folder(QStringLiteral("program/"));
  context.DataFolder = Folder(QStringLiteral("data/"));
  context.RunningBuild = 1205;
  int closes = 0;
  context.CloseProgram = [&closes] { ++closes; };
  TCheckNewVersionForm form(context);
  TUpdateFindings found;
  found.RunningBuild = 1205;
  found.LastRelease = 1210;
  form.ShowFindings(found);
  EXPECT_EQ(form.InfoLabel->text(), QStringLiteral("New Release available"));
  EXPECT_EQ(form.windowTitle(), QStringLiteral("Check new version - available!"));

  PublishInstaller({});
  EXPECT_FALSE(form.Download(false, true));
  // A refused installer must neither start the restarter nor close the program.
  EXPECT_FALSE(QFile::exists(started));
  EXPECT_EQ(closes, 0);
  EXPECT_THAT(TestMessages().AllText().toStdString(), HasSubstr("was deleted"));

  PublishInstaller({QStringLiteral("-t"), QStringLiteral("t")});
  EXPECT_TRUE(form.Download(false, true));
  // The restarter is a process of its own and may still be writing when Download returns, so its
  // file is polled for up to ten seconds.
  ASSERT_TRUE(QTest::qWaitFor([&started] { return ReadFile(started).endsWith('\n'); }, 10000));
  EXPECT_EQ(ReadFile(started),
            (reload + u'\n' + Folder(QStringLiteral("data/Installer/Zelqo3Setup_build_1210.exe")) + u'\n').toUtf8());
  // This counts over both attempts, so the refused one added nothing.
  EXPECT_EQ(closes, 1);

  form.NotRemindReleaseCheckBox->setChecked(true);
  form.CloseButtonClick();
  // The stored number is the release handed to ShowFindings, which is how the box silences that
  // build and no later one.
  EXPECT_EQ(ini.ReadInteger(QStringLiteral("MainSetup"), QStringLiteral("NotReminderRelease"), 0), 1210);
}
