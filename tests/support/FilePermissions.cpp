#include "tests/support/FilePermissions.h"

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

// Sets or clears one capability of the thread's effective set; false when
// the kernel refused.
bool SetEffective(int Capability, bool On)
{
  __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
  __user_cap_data_struct data[2]{};
  if (syscall(SYS_capget, &header, data) != 0) {
    return false;
  }
  const unsigned bit = 1u << (Capability % 32);
  __user_cap_data_struct& word = data[Capability / 32];
  if (On) {
    word.effective |= bit & word.permitted;
  } else {
    word.effective &= ~bit;
  }
  return syscall(SYS_capset, &header, data) == 0;
}

}  // namespace

TFilePermissionsHold::TFilePermissionsHold()
{
  if (geteuid() == 0) {
    FDropped = SetEffective(CAP_DAC_OVERRIDE, false);
  }
}

TFilePermissionsHold::~TFilePermissionsHold()
{
  if (FDropped) {
    SetEffective(CAP_DAC_OVERRIDE, true);
  }
}
