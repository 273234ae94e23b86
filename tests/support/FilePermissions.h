#pragma once
// `TFilePermissionsHold`: file modes hold for this thread as they do for an
// ordinary user. A test process that runs as root passes over a missing
// write permission (CAP_DAC_OVERRIDE); while the object lives that
// capability is out of the thread's effective set, so a file of mode 0444
// or a folder of mode 0555 refuses writes here as it would for the operator.
// Only the calling thread; not for child processes.

class TFilePermissionsHold {
public:
  TFilePermissionsHold();
  ~TFilePermissionsHold();
  TFilePermissionsHold(const TFilePermissionsHold&) = delete;
  TFilePermissionsHold& operator=(const TFilePermissionsHold&) = delete;

private:
  bool FDropped = false;
};
