#pragma once
// What the radio setup dialog and the back-end setup dialogs decide without
// their widgets: the back-end file of each CAT type, the port-type and port
// lists they offer, the port clash check that must pass before anything is
// written, Hamlib's rig models as rigctl lists them, and the rig description
// files that may be chosen. Main thread.

#include <QString>
#include <QStringList>

#include <vector>

// The back-end file of CATType (0 "None" .. 5 "Flrig") for radio NumberRadio
// in the radio settings folder PathINI (ending in "/"): CAT/NoRadio<n>.ini,
// CAT/Rig<n>.ini, CAT/OmniRigSetup<n>.ini, CAT/TCI<n>.ini, CAT/Hamlib<n>.ini
// or CAT/Flrig<n>.ini.
QString RadioBackEndFileName(const QString& PathINI, int CATType, int NumberRadio);

// Which port-type list a box shows: one port for both lines, or each apart.
enum TPortSide { psOnePort, psPTT, psCW };
// The port types offered; "RadioPort" (the last) only while the CAT type is
// the own engine or OmniRig.
QStringList RadioSetupPortTypes(TPortSide Side, int CATType);
// The serial ports, present ones or the standard names as the main
// settings' AutoCOMList/AutoCOM say (default present ones).
QStringList SerialPortNames();
// The parallel ports that can be opened.
QStringList ParallelPortNames();
// The eight data lines of a parallel port: "D0 pin(2)" .. "D7 pin(9)".
QStringList LptControlNames();

// The ports chosen on one side.
struct TPortChoice {
  QString Type;
  QString Port;
};

struct TPortCheck {
  bool OnePort = true;
  int CATType = 0;
  TPortChoice PTT;  // with one port: the one port
  TPortChoice CW;
  QString RadioCOMPort;  // RIGSetup/COMPort of the back-end file
};
// The message that refuses these ports, caption "Error!"; empty when they
// may be saved.
QString RadioSetupPortClash(const TPortCheck& Check);

// One rig model Hamlib knows.
struct THamlibModel {
  QString Name;
  QString Model;  // the model number, as rigctl prints it
};
// The models of `rigctl -l` output: every line whose first column is a
// number, the model from columns 1-6, the name from columns 32-54, sorted by
// "name=model".
std::vector<THamlibModel> ParseHamlibModelList(const QString& Output);
// rigctl of the program folder's Hamlib/ when it is there, else the one on
// the PATH.
QString RigctlProgram();
// Runs `rigctl -l` and parses it; empty when it cannot run.
std::vector<THamlibModel> ReadHamlibModels();

// The names, without ".ini", of the non-empty rig description files in
// Folder, sorted.
QStringList RigDescriptionNames(const QString& Folder);
