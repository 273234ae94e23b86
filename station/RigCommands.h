#pragma once
// `TRigCommands`, one radio model as a rig description file of the Rigs
// folder gives it: the init commands, the status commands with where each
// reply holds the frequency, mode, VFO, split, RIT, XIT and transmit state,
// and one set command per radio parameter; with the parameter names the
// files and the CAT test trace use. The serial CAT engine loads one on the
// main thread when it opens and then only reads it, from its own thread.
// Reading errors are shown through MSG; what was read before stays usable.

#include "station/CATValueFormat.h"
#include "station/QZByteArray.h"
#include "station/RigParams.h"

#include <QByteArray>
#include <QString>

#include <array>
#include <vector>

class TQZIniFile;

// A byte string passes when it is exactly as long as Bits and, byte by byte,
// its AND with Mask equals Bits. An empty Bits lets every string pass.
struct TValidate {
  TQZByteArray Mask;
  TQZByteArray Bits;
  bool Passes(const TQZByteArray& Data) const;
};

// Where a number sits in a command or a reply, and how it scales.
struct TValue {
  bool InUse = false;
  int StartPos = 0;
  int Length = 0;
  TValueFormat Format = vfNone;
  double Multiply = 0;
  double Add = 0;
  quint32 ParamID = StateUnknown;
};

// A state bit that a reply shows when it passes Validate.
struct TFlag {
  TValidate Validate;
  quint32 ParamID = StateUnknown;
};

struct TFlagByte {
  int BytePos = 0;
  quint32 Mask = 0;
  quint32 Value = 0;
  quint32 ParamID = StateUnknown;
};

struct TRigCommand {
  TQZByteArray CommandArray;
  TValidate Validate;
  int ReplyLength = 0;  // 0: not fixed
  QByteArray ReplyEnd;  // the bytes that end a reply; may be empty
  std::vector<TValue> GetValues;
  std::vector<TFlag> Flags;
  std::vector<TFlagByte> FlagBytes;
  bool InUse = false;
  quint32 ParamID = StateUnknown;
  TValue SetValue;  // where a set command's number goes
};

inline constexpr int RigParamCount = pmFM + 1;

class TRigCommands {
public:
  // Reads the file (a missing one gives no commands). A section that cannot
  // be read ends the reading with "Can not open " and the file name; the
  // sections before it stay in force. A value in an unknown format is left
  // out (a set command with one is not used), reported in the messages
  // window. Without CheckSetAnswer the set commands expect no reply; with
  // NoStatusCommands there are none.
  TRigCommands(const QString& FileName, bool CheckSetAnswer, bool NoStatusCommands);

  void Clear();

  std::vector<TRigCommand> InitCommands;
  std::array<TRigCommand, RigParamCount> SetCommands;  // by TRigParam
  std::vector<TRigCommand> StatusCommands;
  // The ORs of the parameter bits the file can read and can set.
  quint32 ReadableParams = 0;
  quint32 WriteableParams = 0;

private:
  void ReadSections(bool CheckSetAnswer, bool NoStatusCommands);
  // The command bytes, reply check and reply length of the current section;
  // false when the section has no command.
  bool ReadCommandAndReply(TRigCommand& Command) const;
  void ReadInitCommandFromIniFile();
  void ReadStatusCommandFromIniFile();
  void ReadSetCommandFromIniFile(bool CheckSetAnswer);
  // The keys of the section whose names begin with Prefix (any letter case),
  // in the store's order, as their values.
  QStringList PrefixedValues(const QString& Prefix) const;
  QString Key(const char* Name) const;
  // False, with one line in the messages window naming the file and the
  // section and ending with Consequence, when Value (read from Text) has no
  // format this reader knows.
  bool KnownFormat(const TValue& Value, const QString& Text, const char* Consequence) const;

  QString FFileName;
  QString FSection;
  const TQZIniFile* FIniFile = nullptr;
};

// ---- Parameter names

// The parameter whose enumerator name ("pmFreqA") equals S in any letter
// case; pmNone for any other text.
TRigParam StrToParam(const QString& S);
QString ParamToStr(TRigParam Param);
// The bit of the name-table entry ("PMFREQA") equal to Name upper-cased;
// StateUnknown when none is.
quint32 ParamNameToBit(const QString& Name);
// The name-table entry of a bit, "UNKNOWN" for any other value.
QString ParamBitToName(quint32 Bit);
// "CW", "SSB", "RTTY", "AM" or "FM" for the mode bits of that group; empty
// for any other value.
QString ModeGroupName(quint32 ModeBit);
// "CW_U", "CW_L", "SSB_U", "SSB_L", "RTTY_U", "RTTY_L", "AM", "FM"; empty
// for any other value.
QString ModeParamName(quint32 ModeBit);

// ---- Value syntax of the files (each throws EConvertError on a bad text)

// "(" text ")" with "." for byte 0, or hex pairs with "." between them.
TQZByteArray ParseCommandBytes(const QString& Text);
TValidate ParseValidate(const QString& Text);
// StartPos|Length|Format|Multiply|Add[|Param]
TValue ParseValue(const QString& Text);
// Validation|Param or Mask|Bits|Param
TFlag ParseFlag(const QString& Text);
