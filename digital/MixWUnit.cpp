#include "digital/MixWUnit.h"

#include "Utils/IniFile.h"
#include "digital/DigitalLinks.h"
#include "digital/ExtProgLinks.h"

#include <QFileInfo>

#include <cmath>

namespace {

const QString Section = QStringLiteral("MixW");
constexpr int WatchIntervalMs = 1000;

// MixW's items in the order they are linked, with the entry line each fills
// (empty for the items with their own rule).
struct TMixWItem {
  const char* Item;
  const char* EntryLine;
};
const TMixWItem MixWItems[] = {
    {"Call", ""},       {"Name", "Name"},   {"Qth", "QTH"},     {"Domain", "State"}, {"County", "County"},
    {"IOTA", "IOTA"},   {"RstSnt", "RSTS"}, {"RstRcv", "RSTR"}, {"Manager", "Via"},  {"Notes", "Info"},
    {"Loc", "Locator"}, {"Khz", ""},        {"Mode", ""},       {"Command", ""},     {"Changed", ""},
};

QString EntryLineOf(const QString& Item)
{
  for (const TMixWItem& item : MixWItems) {
    if (Item == QLatin1String(item.Item)) {
      return QLatin1String(item.EntryLine);
    }
  }
  return QString();
}

}  // namespace

TMixW_ExtProg::TMixW_ExtProg(TDigitalLinks& Links) : TExtProgData(epMixW, Links) {}

TMixW_ExtProg::~TMixW_ExtProg()
{
  WorkTimer()->stop();
  MixWClientItem.clear();
  if (MixWDdeClientConv != nullptr) {
    MixWDdeClientConv->CloseLink();
  }
}

void TMixW_ExtProg::Start()
{
  const TQZIniFile& main = ExtProgMainSettings();
  StartExtProgData(*this, ReadExtProgSettings(Section), main.ReadBool(Section, QStringLiteral("UseFreq"), false));
  FMixW_ExeName = QFileInfo(main.ReadString(Section, QStringLiteral("ExePath"), QString())).fileName();
  WorkTimer()->setInterval(WatchIntervalMs);
  connect(WorkTimer(), &QTimer::timeout, this, &TMixW_ExtProg::TimerProc, Qt::UniqueConnection);
  WorkTimer()->start();
}

void TMixW_ExtProg::TimerProc()
{
  WorkTimer()->stop();
  if (!CheckPID()) {
    return;
  }
  if (MixWDdeClientConv == nullptr) {
    OpenConversation();
  }
  WorkTimer()->start();
}

// One attempt for the link's life: a conversation that does not open stays,
// so no second attempt is made, and the operator is told once.
void TMixW_ExtProg::OpenConversation()
{
  MixWDdeClientConv = DDEClientFactory()();
  QString error;
  if (!MixWDdeClientConv->SetLink(QStringLiteral("MixW"), QStringLiteral("QSO"), error) ||
      !MixWDdeClientConv->OpenLink(error)) {
    emit Links().Message(QStringLiteral("MixW: no field exchange: %1").arg(error));
    return;
  }
  for (const TMixWItem& entry : MixWItems) {
    const QString name = QLatin1String(entry.Item);
    std::unique_ptr<TDDEClientItem> item = DDEClientItemFactory()(*MixWDdeClientConv, name);
    item->OnChange = [this, name](const QString& Text) { ItemChanged(name, Text); };
    MixWClientItem.push_back(std::move(item));
  }
  TakeCall(MixWClientItem.front()->Text().trimmed());
}

void TMixW_ExtProg::ItemChanged(const QString& Item, const QString& Text)
{
  const QString value = Text.trimmed();
  if (Item == QLatin1String("Call")) {
    TakeCall(value);
  } else if (Item == QLatin1String("Khz")) {
    // A frequency with decimals keeps them; a text that is no number is
    // not a frequency.
    bool ok = false;
    const double kHz = value.toDouble(&ok);
    if (ok && kHz > 0 && UseFreqFromExtProg()) {
      SetFreq(qint64(std::llround(kHz * 1000)));
    }
  } else if (Item == QLatin1String("Mode")) {
    SetMode(value);
  } else if (Item == QLatin1String("Command")) {
    if (value == QLatin1String("Save") && Links().Peer().QSOEntryOpen()) {
      emit Links().EntrySaveRequested();
    }
  } else if (const QString line = EntryLineOf(Item); !line.isEmpty()) {
    SetField_QSOEntry(line, value);
  }
}

// A call MixW reports twice in a row is taken back: the entry's call is
// cleared.
void TMixW_ExtProg::TakeCall(const QString& Call)
{
  FLastMixWCall = Call != FLastMixWCall ? Call : QString();
  SetCall_QSOEntry(FLastMixWCall);
}
