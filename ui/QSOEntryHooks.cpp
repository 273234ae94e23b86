#include "ui/QSOEntryHooks.h"

#include "Utils/IniFile.h"
#include "ui/QSOEntryLogic.h"

namespace {

const QString CATSection = QStringLiteral("CATSetup");
constexpr quint64 DefaultSavedFreq = 14000000;
const QString DefaultSavedMode = QStringLiteral("CW");

}  // namespace

TQSOEntryHooks& QSOEntryHooks()
{
  static TQSOEntryHooks hooks;
  return hooks;
}

void UseSavedRadioState(std::function<TQZIniFile*()> ViewOf)
{
  if (EntryRadioSource()) {
    return;
  }
  EntryRadioSource() = [ViewOf] {
    TEntryRadioState radio;
    const TQZIniFile* view = ViewOf ? ViewOf() : nullptr;
    radio.RxFreqHz =
        view ? view->ReadUInt64(CATSection, QStringLiteral("SavedFreq"), DefaultSavedFreq) : DefaultSavedFreq;
    radio.TxFreqHz = radio.RxFreqHz;
    radio.Mode =
        view ? view->ReadString(CATSection, QStringLiteral("SavedModeName"), DefaultSavedMode) : DefaultSavedMode;
    return radio;
  };
  TQSOEntryHooks& hooks = QSOEntryHooks();
  hooks.SetRxFreq = [ViewOf](quint64 FreqHz) {
    TQZIniFile* view = ViewOf ? ViewOf() : nullptr;
    if (!view || FreqHz == 0) {
      return false;
    }
    view->WriteUInt64(CATSection, QStringLiteral("SavedFreq"), FreqHz);
    return true;
  };
  hooks.SetModeName = [ViewOf](const QString& ModeName, quint64 FreqHz) {
    if (TQZIniFile* view = ViewOf ? ViewOf() : nullptr) {
      view->WriteString(CATSection, QStringLiteral("SavedModeName"), ModeName);
      if (FreqHz > 0) {
        view->WriteUInt64(CATSection, QStringLiteral("SavedFreq"), FreqHz);
      }
    }
  };
}
