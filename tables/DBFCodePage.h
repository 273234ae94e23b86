#pragma once
// The code page of a DBF table's texts, chosen by the language-driver byte of
// its header (byte 29), so tables made by DOS and Windows programs (CP866,
// CP437, Windows-1251, ...) read and write in their own code page. A table
// without a known driver uses the system's 8-bit code page (platform/CodePage.h).
// Value type, safe on any thread.

#include <QByteArray>
#include <QString>

class TDBFCodePage {
public:
  explicit TDBFCodePage(quint8 LanguageDriver = 0);

  quint8 LanguageDriver() const { return FLanguageDriver; }
  // The converter name of the driver's code page, or empty for the system's.
  QByteArray Name() const { return FName; }

  QString Decode(const QByteArray& Bytes) const;
  // Text to at most MaxBytes bytes, cut at a character boundary.
  QByteArray Encode(const QString& Text, int MaxBytes) const;

private:
  quint8 FLanguageDriver;
  QByteArray FName;
};
