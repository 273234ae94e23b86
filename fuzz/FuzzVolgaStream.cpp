// Feeds arbitrary bytes to the table stream reader of TVolgaCursor, plain and
// with a password and a partial open, then writes what was read.

#include "tables/VolgaCursor.h"

#include <QByteArray>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size)
{
  const QByteArray Bytes(reinterpret_cast<const char*>(Data), qsizetype(Size));
  TVolgaCursor Cursor;
  Cursor.SetPartialOpen(Size > 0 && (Data[0] & 1));
  Cursor.SetPassword(Size > 1 && (Data[1] & 1) ? QStringLiteral("fuzz") : QString());
  QString Msg;
  if (Cursor.LoadFromBytes(Bytes, Msg)) {
    QString Text;
    for (int R = 0; R < Cursor.RecordCount(); ++R) {
      for (int F = 0; F < Cursor.FieldCount(); ++F) {
        Cursor.GetFieldText(Cursor.GetFieldInfo(F), Cursor.GetData(R), Text, true, false);
      }
    }
    Cursor.SaveToBytes();
  }
  return 0;
}
