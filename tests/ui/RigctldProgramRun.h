#pragma once
// Zelqo3 with its radio wiring and a real rigctld (the dummy rig) that
// radio 1 reaches in network mode once Hamlib is chosen; the radio parts of
// the program-wide hooks are forgotten before and after, so no other test
// meets them.

#include "Utils/GlobalTypes.h"
#include "Utils/IniFile.h"
#include "Utils/NeighbourServices.h"
#include "Utils/TimersUnit.h"
#include "app/ActiveCallRegistration.h"
#include "app/RadioHooks.h"
#include "station/Trx.h"
#include "tests/support/RigctldPeer.h"
#include "tests/ui/MainFormFixture.h"
#include "ui/EntryRadio.h"
#include "ui/QSOEntryLogic.h"

// Forgets what ConnectProgramTimers gave the program's timers.
inline void ForgetProgramTimers()
{
  if (TTimersZelqo* timers = TimersZelqo()) {
    timers->SetQuestions(nullptr);
    timers->disconnect();
  }
}

class TRigctldProgramRun : public TProgramRun {
protected:
  void SetUp() override
  {
    TProgramRun::SetUp();
    ForgetRadio();
    RegisterRadioHooks();
    FProgramLinks.Radios = &FRadioLinks;
    ASSERT_TRUE(FRigctld.Listening());
    TQZIniFile hamlib(FData + QStringLiteral("/INI/CAT/Hamlib1.ini"));
    hamlib.WriteBool(QStringLiteral("RIGSetup"), QStringLiteral("NetworkRadio"), true);
    hamlib.WriteString(QStringLiteral("RIGSetup"), QStringLiteral("NetAddress"), QStringLiteral("127.0.0.1"));
    hamlib.WriteInteger(QStringLiteral("RIGSetup"), QStringLiteral("NetPort"), FRigctld.Port);
    hamlib.WriteInteger(QStringLiteral("RIGSetup"), QStringLiteral("StatusCommandPollInterval"), 100);
    ASSERT_TRUE(hamlib.SaveIfChanged());
  }
  void TearDown() override
  {
    TProgramRun::TearDown();
    ForgetRadio();
  }
  static void ForgetRadio() { SetRadioServices(nullptr); }

  TRigctldPeer FRigctld;
  TProgramRadioLinks FRadioLinks;
};

// The same with the active call linked to the entry, as the program does.
class TActiveCallProgramRun : public TRigctldProgramRun {
protected:
  void SetUp() override
  {
    TRigctldProgramRun::SetUp();
    RegisterActiveCallAndTimers();
  }
  void TearDown() override
  {
    TRigctldProgramRun::TearDown();
    ForgetProgramTimers();
    SetTimersZelqo(nullptr);
    ActiveCall().disconnect();
    ActiveCall().SetSources(nullptr);
  }
};
