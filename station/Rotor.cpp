#include "station/Rotor.h"

#include "Utils/GlobalVariable.h"
#include "Utils/IniFile.h"
#include "Utils/ProgramSettings.h"
#include "station/RotorBackEnds.h"
#include "station/Trx.h"

#include <QFile>

namespace {

std::vector<std::unique_ptr<TRotor>> RotorList;
TRotor* RadioRotors[2] = {nullptr, nullptr};

}  // namespace

QString RotorTypeName(int Value)
{
  return QLatin1String(RotorKind(Value).Name);
}

TRotorType RotorTypeFromName(const QString& Name)
{
  for (int i = 0; i < RotorTypeCount; ++i) {
    if (Name == QLatin1String(RotorKind(i).Name)) {
      return TRotorType(i);
    }
  }
  return trNone;
}

// ---- TRotor

TRotor::TRotor(const QString& SectionName) : FSectionName(SectionName)
{
  OpenRotor();
}

TRotor::~TRotor()
{
  CloseRotor();
}

bool TRotor::Connected() const
{
  // Null only while the rotor is being opened.
  return FBackEnd && FBackEnd->Connected();
}

void TRotor::OpenRotor()
{
  CloseRotor();
  FSettings = std::make_unique<TRotorSettings>(RotorsFileName(), FSectionName);
  const TRotorSettings& s = *FSettings;
  RotorType = TRotorType(s.Integer(QStringLiteral("RotorType"), trNone));
  if (RotorType >= RotorTypeCount) {
    RotorType = trNone;
  }
  AutoRotationSpot = s.Bool(QStringLiteral("AutoRotationSpot"), true);
  AutoRotationCall = s.Bool(QStringLiteral("AutoRotationCall"), false);
  AutoRotationCallAfter = s.Integer(QStringLiteral("AutoRotationCallAfter"), 2);
  RotationAfterDegree = s.Integer(QStringLiteral("RotationAfterDegree"), 0);
  FCorrection = s.Integer(QStringLiteral("Correction"), 0);
  BandsList.clear();
  for (const QString& band : s.Text(QStringLiteral("Bands"), QString()).split(',', Qt::SkipEmptyParts)) {
    if (!band.trimmed().isEmpty()) {
      BandsList << band.trimmed();
    }
  }
  RadioNumber = unsigned(s.Integer(QStringLiteral("RadioNumber"), 0));
  FBackEnd = RotorBackEndFactory()(RotorType, s);
  FBackEnd->Open();
}

void TRotor::CloseRotor()
{
  if (FBackEnd) {
    FBackEnd->Close();
  }
}

void TRotor::Rotate(const QString& Call, int Degree)
{
  if (!Connected() || Call.length() < AutoRotationCallAfter) {
    return;
  }
  if (FPrevDegree >= 0 && RotationAfterDegree >= 1 && qAbs(Degree - FPrevDegree) < RotationAfterDegree) {
    return;
  }
  FPrevDegree = Degree;
  int a = Degree + FCorrection;
  if (a >= 360) {
    a -= 360;
  } else if (a < 0) {
    a += 360;
  }
  FBackEnd->Turn(a);
}

void TRotor::Stop()
{
  if (Connected()) {
    FBackEnd->Stop();
  }
}

bool UdpPortBound(int Port)
{
  // The local address column of the kernel's socket tables ends in ":PPPP".
  const QByteArray local = ':' + QByteArray::number(Port, 16).toUpper().rightJustified(4, '0') + ' ';
  for (const char* table : {"/proc/net/udp", "/proc/net/udp6"}) {
    QFile file(QString::fromLatin1(table));
    if (!file.open(QIODevice::ReadOnly)) {
      continue;
    }
    for (const QByteArray& line : file.readAll().split('\n')) {
      const QList<QByteArray> columns = line.simplified().split(' ');
      if (columns.size() > 1 && (columns[1] + ' ').endsWith(local)) {
        return true;
      }
    }
  }
  return false;
}

// ---- The rotor list

const std::vector<std::unique_ptr<TRotor>>& Rotors()
{
  return RotorList;
}

QString RotorsFileName()
{
  const TQZIniFile* main = MainIniFile();
  const bool linkToViews = main && main->ReadBool(QStringLiteral("Rotors"), QStringLiteral("LinkToViews"), false);
  return CurrentView.PathUseView(linkToViews, QString()) + QStringLiteral("Rotors.ini");
}

void FreeRotors()
{
  RadioRotors[0] = RadioRotors[1] = nullptr;
  RotorList.clear();
}

void LoadRotors()
{
  FreeRotors();
  const TQZIniFile file(RotorsFileName());
  for (int n = 1; file.SectionExists("Rotor" + QString::number(n)); ++n) {
    RotorList.push_back(std::make_unique<TRotor>("Rotor" + QString::number(n)));
  }
  for (int radio = 1; radio <= 2; ++radio) {
    TTrxData* data = Trx() ? Trx()->GetData(radio) : nullptr;
    AssignRadioRotor(radio, data ? data->TrxBandTx() : QString());
  }
}

TRotor* FindRotorForRadio(unsigned NumberRadio, const QString& BandADIF)
{
  for (const std::unique_ptr<TRotor>& rotor : RotorList) {
    const bool radioFits = rotor->RadioNumber == 0 || rotor->RadioNumber == NumberRadio;
    const bool bandFits = rotor->BandsList.isEmpty() || rotor->BandsList.contains(BandADIF);
    if (radioFits && bandFits && rotor->Connected()) {
      return rotor.get();
    }
  }
  return nullptr;
}

TRotor* RadioRotor(int NumberRadio)
{
  return NumberRadio == 2 ? RadioRotors[1] : RadioRotors[0];
}

void AssignRadioRotor(int NumberRadio, const QString& BandADIF)
{
  RadioRotors[NumberRadio == 2 ? 1 : 0] = FindRotorForRadio(unsigned(NumberRadio == 2 ? 2 : 1), BandADIF);
}

QString GetActiveRotorName()
{
  const TRotor* rotor = ActiveConnectedRotor();
  return rotor ? rotor->RotorName() : QString();
}

TRotor* ActiveConnectedRotor()
{
  const int radio = Trx() && Trx()->Active() ? Trx()->Active()->NumberRadio() : 1;
  TRotor* rotor = RadioRotor(radio);
  return rotor && rotor->Connected() ? rotor : nullptr;
}

void AutoRotate(const QString& Call, int Degree, bool FromSpot)
{
  TRotor* rotor = ActiveConnectedRotor();
  if (rotor && (FromSpot ? rotor->AutoRotationSpot : rotor->AutoRotationCall)) {
    rotor->Rotate(Call, Degree);
  }
}

void RotateByHotKey(int Degree, bool LongPath)
{
  TRotor* rotor = ActiveConnectedRotor();
  if (rotor == nullptr) {
    return;
  }
  int degree = LongPath ? Degree + 180 : Degree;
  if (degree > 360) {
    degree -= 360;
  }
  rotor->Rotate(QStringLiteral("XXX"), degree);
}
