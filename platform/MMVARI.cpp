#include "platform/MMVARI.h"

#include <algorithm>

QString TMMVARI::Unavailable() const
{
  return QStringLiteral("The MMVARI modem control is not available on this system.");
}

const std::vector<QString>& TMMVARI::ModeList() const
{
  // The modes the control names; the order gives the mode numbers.
  static const std::vector<QString> modes = {
      QStringLiteral("GMSK"),   QStringLiteral("FSK"),    QStringLiteral("FSK-W"),  QStringLiteral("BPSK"),
      QStringLiteral("bpsk"),   QStringLiteral("rtty-L"), QStringLiteral("rtty-U"), QStringLiteral("qpsk-L"),
      QStringLiteral("qpsk-U"), QStringLiteral("mfsk-L"), QStringLiteral("mfsk-U")};
  return modes;
}

QString TMMVARI::strModeList(int Mode) const
{
  const std::vector<QString>& modes = ModeList();
  return Mode >= 0 && Mode < int(modes.size()) ? modes[size_t(Mode)] : QString();
}

TMMVARI::TChannel& TMMVARI::At(int Channel)
{
  return FChannels[size_t(std::clamp(Channel, 0, ChannelCount - 1))];
}

const TMMVARI::TChannel& TMMVARI::At(int Channel) const
{
  return FChannels[size_t(std::clamp(Channel, 0, ChannelCount - 1))];
}

int TMMVARI::ReadFFT(int* Buffer, int Count)
{
  Q_UNUSED(Buffer);
  Q_UNUSED(Count);
  return 0;
}

int TMMVARI::wNotches(int Index) const
{
  return Index >= 0 && Index < int(FNotches.size()) ? FNotches[size_t(Index)] : 0;
}

void TMMVARI::SetwNotches(int Index, int Value)
{
  if (Index >= 0 && Index < int(FNotches.size())) {
    FNotches[size_t(Index)] = Value;
  }
}

void TMMVARI::DeleteNotch(int Index)
{
  if (Index < 0) {
    FNotches.clear();
  } else if (Index < int(FNotches.size())) {
    FNotches.erase(FNotches.begin() + Index);
  }
}

bool TMMVARI::CreateCustomFilterByKW(int Type, int Taps, int LowHz, int HighHz, int AttenuationDb)
{
  Q_UNUSED(Type);
  Q_UNUSED(Taps);
  Q_UNUSED(AttenuationDb);
  FCustomFilter = LowHz >= 0 && HighHz > LowHz;
  return FCustomFilter;
}

TMMVARIFactory& MMVARIFactory()
{
  static TMMVARIFactory factory = [] { return std::make_unique<TMMVARI>(); };
  return factory;
}

std::unique_ptr<TMMVARI> CreateMMVARI()
{
  return MMVARIFactory() ? MMVARIFactory()() : std::make_unique<TMMVARI>();
}
