#include "ui/HotKeys.h"

#include "Utils/IniFile.h"
#include "Utils/TranslateKeyToLatin.h"

#include <Qt>

#include <array>

namespace {

const QString CtrlPrefix = QStringLiteral("CTRL+");
const QString AltPrefix = QStringLiteral("ALT+");

struct TNamedKey {
  quint16 Code;
  const char* Name;
};

// The keypad digits (NUMPAD0..NUMPAD9) go by their codes.
constexpr std::array<TNamedKey, 16> NamedKeys = {{
    {32, "SPACE"},
    {33, "PAGEUP"},
    {34, "PAGEDOWN"},
    {35, "END"},
    {36, "HOME"},
    {37, "LEFT"},
    {38, "UP"},
    {39, "RIGHT"},
    {40, "DOWN"},
    {45, "INSERT"},
    {46, "DELETE"},
    {106, "NUMPAD*"},
    {107, "NUMPAD+"},
    {109, "NUMPAD-"},
    {110, "NUMPAD."},
    {111, "NUMPAD/"},
}};
constexpr quint16 Numpad0 = 96;
constexpr quint16 Numpad9 = 105;

// Removes every Prefix from Text; true when there was one.
bool TakePrefix(QString& Text, const QString& Prefix)
{
  const bool found = Text.contains(Prefix, Qt::CaseInsensitive);
  Text.remove(Prefix, Qt::CaseInsensitive);
  return found;
}

struct TDefaultHotKey {
  int Id;
  quint16 Key;
  THotKeyShifts Shift;
  const char* Info;
};

constexpr quint16 PageUp = 33;
constexpr quint16 PageDown = 34;
constexpr quint16 Insert = 45;
constexpr THotKeyShifts C = hksCtrl;
constexpr THotKeyShifts A = hksAlt;
constexpr THotKeyShifts CA = hksCtrl | hksAlt;

// In registration order: the order decides which of two equal bindings wins.
const TDefaultHotKey DefaultHotKeys[] = {
    {1, '1', C, "Active QSOEntry window"},
    {2, '2', C, "Active Grid window"},
    {3, '3', C, "Active QSO manually entry window"},
    {4, '4', C, "Active Previous QSO window"},
    {5, '5', C, "Active Cluster window"},
    {6, '6', C, "Active BandMap window"},
    {7, '7', C, "Active Horizontal BandMap window"},
    {8, '8', C, "Active CW window"},
    {9, '9', C, "Active Telnet window"},
    {10, '0', C, "Active Digital window"},
    {11, 'Q', C, "Recalc data for calls"},
    {12, 'F', C, "Find QSO (Grid window)"},
    {13, 'U', C, "Left/Right Alt - Up/Down freq"},
    {16, 'T', A, "Round time to sec"},
    {17, 'T', C, "Recalc statistic"},
    {18, 'C', C, "Change data for call"},
    {21, 'I', C, "Search in inet"},
    {22, 'M', C, "Active Manager window"},
    {23, 'M', A, "Find manager for call (Grid window)"},
    {24, 'H', C, "Help"},
    {25, 'N', A, "Correct Freq from ADIF Band"},
    {26, 'N', C, "Correct ADIF Band from Freq"},
    {27, 0, hksNone, "Correct RDA"},
    {40, 'S', CA, "Rotor: Short path"},
    {41, 'L', CA, "Rotor: Long path"},
    {50, 0, hksNone, "Show QRZ.com window"},
    {51, 0, hksNone, "Show QRZ.ru window"},
    {52, 0, hksNone, "Show 425dxn.org window"},
    {53, 0, hksNone, "Show dxsummit.fi window"},
    {54, 0, hksNone, "Show qsl.net/QslDir window"},
    {55, 0, hksNone, "Show HamQTH.com window"},
    {56, 0, hksNone, "Show clublog.org window"},
    {57, 0, hksNone, "Show eQSL.cc window"},
    {60, 0, hksNone, "Open QRZ.com page for call"},
    {70, 0, hksNone, "Find calls on QRZ.com"},
    {71, 0, hksNone, "Find calls on QRZ.ru"},
    {72, 0, hksNone, "Find calls on QTH"},
    {73, 0, hksNone, "Find calls on eQSL"},
    {80, 0, hksNone, "Send Local spot"},
    {81, 'D', A, "Send spot via Telnet"},
    {82, 'D', C, "Send spot via Telnet2"},
    {83, 0, hksNone, "Send spot via Telnet3"},
    {90, PageUp, A, "Go to Up Spot"},
    {91, PageDown, A, "Go to Down Spot"},
    {500, '0', CA, "No Radio1"},
    {505, '1', CA, "No Radio2"},
    {510, '2', CA, "Active Radio1 (RovAD)"},
    {515, '3', CA, "Active Radio2 (RovAD)"},
    {520, '4', CA, "Active Radio1 (OmniRig)"},
    {525, '5', CA, "Active Radio2 (OmniRig)"},
    {530, '6', CA, "Active Radio1 (TCI)"},
    {535, '7', CA, "Active Radio2 (TCI)"},
    {540, '8', CA, "Active Radio1 (Hamlib)"},
    {545, '9', CA, "Active Radio2 (Hamlib)"},
    {550, 'F', CA, "Active Radio1 (Flrig)"},
    {555, 'F', CA, "Active Radio2 (Flrig)"},
    {900, 'R', CA, "Change Active Radio"},
    {950, 'K', C, "Activate CW window"},
    {100, '0', A, "Go to Bookmark 0"},
    {101, '1', A, "Go to Bookmark 1"},
    {102, '2', A, "Go to Bookmark 2"},
    {103, '3', A, "Go to Bookmark 3"},
    {104, '4', A, "Go to Bookmark 4"},
    {105, '5', A, "Go to Bookmark 5"},
    {106, '6', A, "Go to Bookmark 6"},
    {107, '7', A, "Go to Bookmark 7"},
    {108, '8', A, "Go to Bookmark 8"},
    {109, '9', A, "Go to Bookmark 9"},
    {110, 'E', C, "Edit QSO (Grid window)"},
    {111, hvkSpace, hksNone, "Select QSO (Grid window)"},
    {115, 0, hksNone, "Current QSO: QSL to Print Queue (Grid window)"},
    {116, 0, hksNone, "Current QSO: Clear Print status (Grid window)"},
    {117, 0, hksNone, "Selected QSO: Send to Print Queue (Grid window)"},
    {118, 0, hksNone, "Selected QSO: Clear Print status (Grid window)"},
    {200, Insert, hksNone, "Insert call (Digital window)"},
    {1000, 'R', C, "Set interval for Auto CQ"},
    {1001, 'R', A, "Start Auto CQ"},
    {1002, PageUp, C, "CW speed Up"},
    {1003, PageDown, C, "CW speed Down"},
    {3000, 'U', A, "Tune"},
    {3001, 'T', CA, "RX/TX"},
};

}  // namespace

// ---------------------------------------------------------------- key texts

QString KeyName(quint16 Key)
{
  if ((Key >= '0' && Key <= '9') || (Key >= 'A' && Key <= 'Z')) {
    return QString(QChar(Key));
  }
  if (Key >= Numpad0 && Key <= Numpad9) {
    return QStringLiteral("NUMPAD") + QString::number(Key - Numpad0);
  }
  for (const TNamedKey& named : NamedKeys) {
    if (named.Code == Key) {
      return QString::fromLatin1(named.Name);
    }
  }
  return QString();
}

QString KeyCodeToText(quint16 Key, THotKeyShifts Shift)
{
  QString text = KeyName(Key);
  if (text.isEmpty()) {
    return text;
  }
  if (Shift & hksAlt) {
    text.prepend(AltPrefix);
  }
  if (Shift & hksCtrl) {
    text.prepend(CtrlPrefix);
  }
  return text;
}

quint16 TextToKeyCode(const QString& Text, THotKeyShifts& Shift)
{
  QString rest = Text.trimmed();
  Shift = hksNone;
  if (TakePrefix(rest, AltPrefix)) {
    Shift |= hksAlt;
  }
  if (TakePrefix(rest, CtrlPrefix)) {
    Shift |= hksCtrl;
  }
  if (rest.size() == 1) {
    return rest.at(0).toUpper().unicode();
  }
  for (quint16 code = Numpad0; code <= Numpad9; ++code) {
    if (rest.compare(KeyName(code), Qt::CaseInsensitive) == 0) {
      return code;
    }
  }
  for (const TNamedKey& named : NamedKeys) {
    if (rest.compare(QLatin1String(named.Name), Qt::CaseInsensitive) == 0) {
      return named.Code;
    }
  }
  return 0;
}

int VirtualKeyOfQtKey(int QtKey, bool Keypad)
{
  if (QtKey >= Qt::Key_F1 && QtKey <= Qt::Key_F24) {
    return hvkF1 + (QtKey - Qt::Key_F1);
  }
  switch (QtKey) {
    case Qt::Key_Escape:
      return hvkEscape;
    case Qt::Key_Space:
      return hvkSpace;
    case Qt::Key_PageUp:
      return 33;
    case Qt::Key_PageDown:
      return 34;
    case Qt::Key_End:
      return 35;
    case Qt::Key_Home:
      return 36;
    case Qt::Key_Left:
      return 37;
    case Qt::Key_Up:
      return 38;
    case Qt::Key_Right:
      return 39;
    case Qt::Key_Down:
      return 40;
    case Qt::Key_Insert:
      return 45;
    case Qt::Key_Delete:
      return 46;
    case Qt::Key_Print:
      return 44;
    case Qt::Key_Pause:
      return 19;
    case Qt::Key_ScrollLock:
      return 145;
    default:
      return VirtualKeyFromQtKey(QtKey, Keypad);
  }
}

int VirtualKeyOfKeyEvent(int QtKey, quint32 NativeScanCode, bool Keypad)
{
  if (!Keypad && NativeScanCode != 0) {
    const int physical = VirtualKeyFromX11KeyCode(NativeScanCode);
    if (physical != 0) {
      return physical;
    }
  }
  return VirtualKeyOfQtKey(QtKey, Keypad);
}

// ---------------------------------------------------------------- the list

void THotKeysList::Add(int Id, quint16 DefKey, THotKeyShifts DefShift, const QString& Info)
{
  FItems.push_back(std::make_unique<THotKey>(THotKey{Id, DefKey, DefShift, Info}));
}

int THotKeysList::GetId(quint16 Key, THotKeyShifts Shift) const
{
  if (Key == 0) {
    return -1;
  }
  for (const auto& item : FItems) {
    if (item->FKey == Key && item->FShift == Shift) {
      return item->FId;
    }
  }
  return -1;
}

bool THotKeysList::IsHotKeysBusy(quint16 Key, THotKeyShifts Shift) const
{
  return GetId(Key, Shift) != -1;
}

bool THotKeysList::IsHotKeysBusyStr(const QString& KeysStr) const
{
  THotKeyShifts shift = hksNone;
  const quint16 key = TextToKeyCode(KeysStr, shift);
  return IsHotKeysBusy(key, shift);
}

THotKey* THotKeysList::FindById(int Id) const
{
  for (const auto& item : FItems) {
    if (item->FId == Id) {
      return item.get();
    }
  }
  return nullptr;
}

void THotKeysList::SetKeysForId(int Id, quint16 Key, THotKeyShifts Shift)
{
  if (THotKey* item = FindById(Id)) {
    item->FKey = Key;
    item->FShift = Shift;
  }
}

void THotKeysList::SetKeysForIdStr(int Id, const QString& KeysStr)
{
  THotKeyShifts shift = hksNone;
  const quint16 key = TextToKeyCode(KeysStr, shift);
  SetKeysForId(Id, key, key == 0 ? hksNone : shift);
}

void THotKeysList::SetKeysForInfo(const QString& Info, quint16 Key, THotKeyShifts Shift)
{
  for (const auto& item : FItems) {
    if (item->FInfo == Info) {
      item->FKey = Key;
      item->FShift = Shift;
      return;
    }
  }
}

QString THotKeysList::GetKeysStr(int Id, bool Brackets) const
{
  const THotKey* item = FindById(Id);
  if (item == nullptr || item->FKey == 0) {
    return QString();
  }
  const QString text = KeyCodeToText(item->FKey, item->FShift);
  return Brackets && !text.isEmpty() ? u'(' + text + u')' : text;
}

void THotKeysList::GetHotKeyData(int Number, int& Id, QString& Info, QString& Keys) const
{
  const THotKey& item = Item(Number);
  Id = item.FId;
  Info = item.FInfo;
  Keys = GetKeysStr(item.FId, false);
}

void THotKeysList::LoadFromIni(const QString& FileName, const QString& Section)
{
  TQZIniFile ini{QString()};
  if (!ini.CopyFromFile(FileName)) {
    return;
  }
  for (const auto& item : FItems) {
    const QStringList parts = ini.ReadString(Section, item->FInfo, QString()).split(u'|');
    if (parts.size() != 3) {
      continue;
    }
    bool isNumber = false;
    const uint key = parts[0].trimmed().toUInt(&isNumber);
    if (!isNumber || key > 0xFFFF) {
      continue;
    }
    item->FKey = quint16(key);
    item->FShift =
        (parts[1] == QLatin1String("C") ? hksCtrl : hksNone) | (parts[2] == QLatin1String("A") ? hksAlt : hksNone);
  }
}

bool THotKeysList::SaveToIni(const QString& FileName, const QString& Section) const
{
  TQZIniFile ini(FileName);
  ini.SaveWhenExit = false;
  for (const auto& item : FItems) {
    ini.WriteString(Section, item->FInfo,
                    QString::number(item->FKey) +
                        (item->FShift & hksCtrl ? QStringLiteral("|C") : QStringLiteral("|*")) +
                        (item->FShift & hksAlt ? QStringLiteral("|A") : QStringLiteral("|*")));
  }
  return ini.SaveAnyWay();
}

THotKeysList& HotKeysList()
{
  static THotKeysList list;
  return list;
}

void RegisterMainHotKeys(THotKeysList& List)
{
  List.Clear();
  for (const TDefaultHotKey& entry : DefaultHotKeys) {
    List.Add(entry.Id, entry.Key, entry.Shift, QString::fromLatin1(entry.Info));
  }
}

QString HotKeysFileName(const QString& DataFolder)
{
  QString folder = DataFolder;
  if (!folder.endsWith(u'/')) {
    folder += u'/';
  }
  return folder + QStringLiteral("INI/HotKeys.ini");
}
