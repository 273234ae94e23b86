#include "online/OfflineCallbooks.h"

#include "Utils/IniFile.h"
#include "Utils/MessageBox.h"
#include "Utils/ProgramSettings.h"
#include "platform/OfflineCallbookLibrary.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <array>
#include <cstring>
#include <exception>

namespace {

const QString CallBookSection = QStringLiteral("CallBook");
const QString QRZIndexFile = QStringLiteral("CALLBKC.IDX");

struct TLoadedCallbooks {
  std::unique_ptr<TQRZCallLibrary> QRZ;
  std::unique_ptr<TRACCallLibrary> RAC;
};

TLoadedCallbooks& Loaded()
{
  static TLoadedCallbooks loaded;
  return loaded;
}

bool SettingOn(const char* Key)
{
  const TQZIniFile* ini = MainIniFile();
  return ini && ini->ReadBool(CallBookSection, QLatin1String(Key), false);
}

QString Setting(const char* Key, const QString& Default)
{
  const TQZIniFile* ini = MainIniFile();
  return ini ? ini->ReadString(CallBookSection, QLatin1String(Key), Default) : Default;
}

QString QRZPath()
{
  return Setting("QRZPath", QStringLiteral("C:\\CALLBK"));
}

QString RACPath()
{
  return Setting("RACPath", QStringLiteral("E:"));
}

// The libraries expect their folders with a trailing "\".
template <typename T>
T WithBackslash(T Path)
{
  if (!Path.endsWith('\\')) {
    Path += '\\';
  }
  return Path;
}

void ShowError(const QString& Text, const QString& Caption = QStringLiteral("Error"))
{
  MSG(Text, Caption, mbOK | mbIconError);
}

// For the error box: a line with the message of the exception being handled,
// or nothing for one that carries no message.
QString CurrentExceptionCause()
{
  try {
    throw;
  } catch (const std::exception& E) {
    return QStringLiteral("\r\n") + QString::fromStdString(E.what());
  } catch (...) {
    return QString();
  }
}

// Runs Load, reporting an exception with the callbooks' open error.
void GuardedLoad(const std::function<void()>& Load)
{
  try {
    Load();
  } catch (...) {
    ShowError(QStringLiteral("Error open QRZCallbook!") + CurrentExceptionCause());
  }
}

void LoadQRZCallbook()
{
  Loaded().QRZ = LoadQRZCallLibrary();
  if (!Loaded().QRZ) {
    ShowError(QStringLiteral("DLL QRZCall.dll not found!"));
  }
}

void LoadRACCallbook()
{
  if (RACPath().isEmpty()) {
    ShowError(QStringLiteral("Path to RAC CallBook  not found!"));
    return;
  }
  Loaded().RAC = LoadRACCallLibrary();
  if (!Loaded().RAC) {
    ShowError(QStringLiteral("DLL raccd32a.dll not found!"));
  }
}

bool AskCallbook(const void* Library, const QString& Call, const QString& Name, const QString& QTH)
{
  return Library && !Call.isEmpty() && (Name.isEmpty() || QTH.isEmpty());
}

void ShowQRZCall(const QString& Text)
{
  if (QRZCallbookView().ShowCall) {
    QRZCallbookView().ShowCall(Text);
  }
}

// The text of a RAC record: after the first byte 2, up to the next byte
// below 32 or the buffer end.
QString RACRecordText(const std::array<char, RACRecordBytes>& Buffer)
{
  const auto start = std::find(Buffer.begin(), Buffer.end(), char(2));
  if (start == Buffer.end()) {
    return QString();
  }
  const auto end = std::find_if(start + 1, Buffer.end(), [](char C) { return uchar(C) < 32; });
  return QString::fromLatin1(&*(start + 1), end - (start + 1));
}

template <size_t Size>
void CopyInto(std::array<char, Size>& Target, const QByteArray& Text)
{
  std::memcpy(Target.data(), Text.constData(), size_t(Text.size()));
}

}  // namespace

TQRZCallbookRecord ParseQRZCallbookRecord(const QString& Record)
{
  TQRZCallbookRecord record;
  const QStringList fields = Record.split(QLatin1Char(','));
  const auto field = [&fields](int Position) {
    return Position <= fields.size() ? fields.at(Position - 1) : QString();
  };
  const QString second = field(2);
  if (std::any_of(second.begin(), second.end(), [](QChar C) { return C.isDigit(); })) {
    record.FormerCall = second;
    return record;
  }
  record.LastName = second;
  record.FirstName = field(4);
  record.Street = field(9);
  record.City = field(10);
  record.Zip = field(12);
  record.FormerCall = field(14);
  return record;
}

void InitOfflineCallbooks()
{
  FreeOfflineCallbooks();
  if (SettingOn("InsertDataFromQRZCallbook")) {
    if (!QFileInfo::exists(QDir(QRZPath()).filePath(QRZIndexFile))) {
      ShowError(QStringLiteral("CALLBKC.IDX not found!"));
      return;  // the RAC callbook is then not loaded either
    }
    GuardedLoad(LoadQRZCallbook);
  }
  if (SettingOn("InsertDataFromRACCallbook")) {
    GuardedLoad(LoadRACCallbook);
  }
}

void FreeOfflineCallbooks()
{
  Loaded().QRZ.reset();
  Loaded().RAC.reset();
}

void FindInOfflineCallbooks(const QString& Call, QString& Name, QString& QTH)
{
  for (const auto& find : {FindInQRZCallbook, FindInRACCallbook}) {
    try {
      find(Call, Name, QTH);
    } catch (...) {
      // A failing library leaves the other callbook to answer.
    }
  }
}

void FindInQRZCallbook(const QString& Call, QString& Name, QString& QTH)
{
  TQRZCallLibrary* library = Loaded().QRZ.get();
  if (!AskCallbook(library, Call, Name, QTH)) {
    return;
  }
  try {
    std::array<char16_t, QRZRecordBytes / 2> buffer{};
    const std::u16string call = Call.toStdU16String();
    const std::u16string folder = WithBackslash(QRZPath()).toStdU16String();
    const std::u16string index = QRZIndexFile.toStdU16String();
    TQRZCallbookRecord record;
    if (library->SearchCall(call.c_str(), folder.c_str(), index.c_str(), buffer.data()) == 1) {
      const auto end = std::find(buffer.begin(), buffer.end(), u'\0');
      record = ParseQRZCallbookRecord(QString::fromUtf16(buffer.data(), end - buffer.begin()));
      if (Name.isEmpty()) {
        Name = record.FirstName;
      }
      if (QTH.isEmpty()) {
        QTH = record.City;
      }
      ShowQRZCall(Call);
    } else {
      ShowQRZCall(QStringLiteral("Not in base!"));
    }
    if (QRZCallbookView().ShowRecord) {
      QRZCallbookView().ShowRecord(record);
    }
  } catch (...) {
    ShowError(QStringLiteral("Error with callbook!") + CurrentExceptionCause(), QStringLiteral("Error!"));
  }
}

void FindInRACCallbook(const QString& Call, QString& Name, QString& QTH)
{
  TRACCallLibrary* library = Loaded().RAC.get();
  if (!AskCallbook(library, Call, Name, QTH)) {
    return;
  }
  const QByteArray call = Call.toLatin1();
  const QByteArray path = WithBackslash(RACPath().toLatin1());
  // The library's buffers hold 6 call and 80 path characters: a longer call
  // or path is not looked up rather than cut.
  if (call.size() >= RACCallBytes || path.size() >= RACPathBytes) {
    return;
  }
  std::array<char, RACPathBytes> pathBuffer{};
  std::array<char, RACCallBytes> callBuffer{};
  std::array<char, RACRecordBytes> record{};
  CopyInto(pathBuffer, path);
  CopyInto(callBuffer, call);
  quint16 error = 0;
  library->GetCallInfo(error, record.data(), callBuffer.data(), pathBuffer.data());
  if (error != 0) {
    return;
  }
  const QString text = RACRecordText(record);
  const QString namePart = text.section(QLatin1Char(','), 0, 0).trimmed();
  const QString rest = text.section(QLatin1Char(','), 1).trimmed();
  if (Name.isEmpty()) {
    Name = namePart.section(QLatin1Char(' '), 0, 0);
  }
  if (QTH.isEmpty()) {
    QTH = rest.contains(QLatin1Char(',')) ? rest.section(QLatin1Char(','), 1).trimmed() : rest;
  }
}

bool CheckRACCallbookDatabase(const QByteArray& Path)
{
  const std::unique_ptr<TRACCallLibrary> library = LoadRACCallLibrary();
  if (!library) {
    ShowError(QStringLiteral("DLL raccd32a.dll not found!"));
    return false;
  }
  quint16 version = 0;
  library->GetVersionNr(version);
  quint16 error1 = 0;
  quint16 error2 = 0;
  library->CheckDatabaseFormat(error1, error2, WithBackslash(Path).constData());
  const QString head = QStringLiteral("RAC DLL version: ") + QString::number(version) + QStringLiteral("\r\n");
  if (error1 != 0) {
    MSG(head + QStringLiteral("DLL Error Code: ") + QString::number(error1), QStringLiteral("RAC DataBase wrong!"),
        mbOK | mbIconError);
    return false;
  }
  if (error2 != 0) {
    MSG(head + QStringLiteral("CheckDatabaseFormat: DLL does not match with CD"), QStringLiteral("RAC DataBase wrong!"),
        mbOK | mbIconError);
    return false;
  }
  MSG(head + QStringLiteral("DataBase format: OK!"), QStringLiteral("RAC DataBase Checked!"), mbOK | mbIconInformation);
  return true;
}

TQRZCallbookView& QRZCallbookView()
{
  static TQRZCallbookView view;
  return view;
}
