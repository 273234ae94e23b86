// A real WSJT-X (on a private Xvfb, its settings in a temporary home naming
// the test's port) talks to the link: heartbeat and Status arrive.
#include "digital/WSJTUnit.h"
#include "tests/digital/DigitalFixture.h"
#include "tests/support/PeerProcess.h"

#include <QFile>
#include <QTemporaryDir>

#include <signal.h>
#include <sys/shm.h>

namespace {

constexpr int WaitMs = 60000;
const QString RigName = QStringLiteral("zelqotest");

// The child processes of Pid (WSJT-X starts its decoder jt9).
QList<pid_t> ChildrenOf(pid_t Pid)
{
  QFile file(QStringLiteral("/proc/%1/task/%1/children").arg(Pid));
  QList<pid_t> children;
  if (file.open(QIODevice::ReadOnly)) {
    for (const QByteArray& id : file.readAll().split(' ')) {
      if (id.trimmed().toInt() > 0) {
        children << id.trimmed().toInt();
      }
    }
  }
  return children;
}

// Removes the System V shared memory Pid made and no process holds any more:
// a killed WSJT-X leaves its 48 MB decoder segment behind.
void RemoveSharedMemoryOf(pid_t Pid)
{
  shm_info info{};
  const int highest = shmctl(0, SHM_INFO, reinterpret_cast<shmid_ds*>(&info));
  for (int index = 0; index <= highest; ++index) {
    shmid_ds segment{};
    const int id = shmctl(index, SHM_STAT, &segment);
    if (id >= 0 && segment.shm_cpid == Pid && segment.shm_nattch == 0) {
      shmctl(id, IPC_RMID, nullptr);
    }
  }
}

class TWSJTXPeer {
public:
  explicit TWSJTXPeer(quint16 Port)
  {
    WriteSettings(Port);
    const QString display = FXvfb.WaitForLine(QString(), WaitMs).trimmed();
    if (display.isEmpty()) {
      return;
    }
    const QString home = FHome.path();
    FWSJTX = std::make_unique<TPeerProcess>(
        QStringLiteral("/usr/bin/wsjtx"), QStringList{"--rig-name=" + RigName},
        QStringList{"DISPLAY=:" + display, "HOME=" + home, "XDG_CONFIG_HOME=" + home + "/.config",
                    "XDG_DATA_HOME=" + home + "/.local/share", "XDG_RUNTIME_DIR=" + home, "TMPDIR=" + home});
  }
  // WSJT-X and the decoder it started end with the test: the decoder first,
  // so WSJT-X, its parent, reaps it; then the memory they shared goes.
  ~TWSJTXPeer()
  {
    if (!FWSJTX) {
      return;
    }
    const QList<pid_t> decoders = ChildrenOf(FWSJTX->Pid());
    for (pid_t decoder : decoders) {
      kill(decoder, SIGKILL);
    }
    const pid_t wsjtx = FWSJTX->Pid();
    WaitForCondition(5000, [&] { return ChildrenOf(wsjtx).isEmpty(); });
    FWSJTX.reset();
    RemoveSharedMemoryOf(wsjtx);
  }
  bool Started() const { return FWSJTX != nullptr; }

private:
  void WriteSettings(quint16 Port)
  {
    QDir().mkpath(FHome.path() + "/.config");
    QFile file(FHome.path() + "/.config/WSJT-X - " + RigName + ".ini");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("[Configuration]\nMyCall=K1ABC\nMyGrid=FN42\nUDPServer=127.0.0.1\nUDPServerPort=" +
               QByteArray::number(Port) + "\nAcceptUDPRequests=true\n");
  }

  QTemporaryDir FHome;
  TPeerProcess FXvfb{QStringLiteral("/usr/bin/Xvfb"),
                     {"-displayfd", "1", "-nolisten", "tcp", "-screen", "0", "1280x1024x24"}};
  std::unique_ptr<TPeerProcess> FWSJTX;
};

class WSJTPeerTest : public TDigitalTest {};

}  // namespace

TEST_F(WSJTPeerTest, HeartbeatAndStatusOfARealWSJTX)
{
  const quint16 port = FreeUdpPort();
  FSettings->WriteInteger("WSJT", "Port", port);
  TWSJT_ExtProg link(epWSJT, FLinks);
  link.BeforeRunExtProg();
  link.Start();
  ASSERT_TRUE(WaitForCondition(5000, [&] { return link.Listening(); }));

  TWSJTXPeer peer(port);
  ASSERT_TRUE(peer.Started());
  EXPECT_TRUE(WaitForCondition(WaitMs, [&] { return link.Activated(); }));
  EXPECT_TRUE(WaitForCondition(WaitMs, [&] { return link.MyCall() == "K1ABC"; }));
  EXPECT_EQ(link.Id(), "WSJT-X - " + RigName);
  // The whole Status reached the main thread: the link follows its mode.
  EXPECT_TRUE(WaitForCondition(WaitMs, [&] { return link.Mode() == "FT8"; })) << link.Mode().toStdString();
  EXPECT_FALSE(link.Transmitting());
}
