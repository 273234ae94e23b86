#pragma once
// `TQZByteArray`, the byte string of serial radio control: commands with a
// number written into a window of them, replies from which numbers are read
// back, validation masks. A value type over QByteArray (a copy never shares
// changes), with the search, cut, mask and hex operations the rig description
// files, the serial CAT engine and the CAT emulation need. Positions are
// 0-based; "bytes" arguments take any byte view (QByteArray, another array's
// ByteArray(), a literal). No state beyond the bytes; any thread.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

enum TPosFrom : quint8 { pfBegin, pfEnd };

class TQZByteArray {
public:
  TQZByteArray() = default;
  explicit TQZByteArray(const QByteArray& Bytes) : FByteArray(Bytes) {}

  int Length() const { return int(FByteArray.size()); }
  // The length changes only when N differs; new bytes are 0.
  void SetByteArrayLength(int N);
  // 0 for a position outside the array.
  quint8 GetByte(int Pos) const;
  // Pos must lie inside the array.
  void SetByte(int Pos, quint8 B);
  const QByteArray& ByteArray() const { return FByteArray; }
  bool IsEmpty() const { return FByteArray.isEmpty(); }
  void Clear() { FByteArray.clear(); }

  // ---- Copies in and out
  void CopyFrom(QByteArrayView Bytes) { FByteArray = Bytes.toByteArray(); }
  // The raw bytes of a UTF-16 text, two per character.
  void CopyFromUtf16(const QString& Text);
  // DataSize bytes all equal to Ch.
  void CopyFrom(int DataSize, char Ch) { FByteArray = QByteArray(qMax(DataSize, 0), Ch); }
  // The bytes up to the first zero byte or the end.
  QByteArray AsAnsiStr() const;
  // AsAnsiStr as text of the 8-bit code page.
  QString AsStr() const;
  // The bytes read as UTF-16 code units (an odd last byte is dropped).
  QString AsString() const;

  // ---- Editing
  // Opens a gap at Pos (0 <= Pos <= Length) and copies Bytes into it; true
  // when something was inserted.
  bool Insert(int Pos, QByteArrayView Bytes);
  bool Append(QByteArrayView Bytes) { return Insert(Length(), Bytes); }
  // Removes Len bytes from Pos; reaching the end cuts the array to Pos bytes.
  void Delete(int Pos, int Len);
  // Keeps bytes 0..Pos only.
  void DeleleAfter(int Pos);
  // Drops the last Num bytes (never below empty).
  void DeleleLast(int Num);
  // Bytes Pos .. Pos + Len - 1: a negative Pos moves to 0 and shortens Len by
  // as much; Len is cut at the end; empty for Len <= 0 or Pos >= Length.
  TQZByteArray Mid(int Pos, int Len) const;
  // Mid(Pos1, Pos2 - Pos1 + 1): both ends included.
  TQZByteArray MidFromPos(int Pos1, int Pos2) const { return Mid(Pos1, Pos2 - Pos1 + 1); }
  // The bytes between the end of an occurrence of Arr1 (none: from the start)
  // and the start of an occurrence of Arr2 (none: to the end), each the first
  // or the last by its TPosFrom; Arr2 is searched over the whole array. Empty
  // when a given delimiter is missing or Arr2 begins before Arr1 ends.
  TQZByteArray MidFrom(QByteArrayView Arr1, QByteArrayView Arr2, TPosFrom PosFrom1 = pfBegin,
                       TPosFrom PosFrom2 = pfBegin) const;

  // ---- Searching and comparing
  // Start of the first occurrence of Other at or after BeginPos; -1 when
  // there is none or Other is empty.
  int IndexAt(QByteArrayView Other, int BeginPos = 0) const;
  // Start of the last occurrence; -1 when there is none or Other is empty.
  int LastIndexAt(QByteArrayView Other) const;
  bool StartsWith(QByteArrayView Bytes) const { return FByteArray.startsWith(Bytes); }
  bool EndsWith(QByteArrayView Bytes) const { return FByteArray.endsWith(Bytes); }
  // The first byte is Ch (false when empty).
  bool StartsWith(char Ch) const { return !IsEmpty() && FByteArray.front() == Ch; }
  // The last byte is Ch; an empty array compares Ch with 0.
  bool EndsWith(char Ch) const { return (IsEmpty() ? '\0' : FByteArray.back()) == Ch; }
  bool CmpArray(const TQZByteArray& Dest) const { return FByteArray == Dest.FByteArray; }

  // ---- Byte operations in place
  // Byte i AND mask byte i; bytes beyond the mask become 0.
  void SetMask(const TQZByteArray& Mask);
  // The first FillSize bytes become Ch; -1 or more than Length: all.
  void Fill(char Ch, int FillSize = -1);
  void Reverse();
  void ReplaceByte(quint8 SourceByte, quint8 DestByte);

  // ---- Hex texts and files
  // Two upper-case hex digits per byte, with SpaceBetweenByte one blank
  // between bytes.
  QString AsHexStr(bool SpaceBetweenByte) const;
  // With SpaceBetweenByte every "." and blank is dropped first; each pair of
  // hex digits is one byte, an odd last digit is ignored. A pair that is not
  // hex throws EConvertError and leaves the array unchanged.
  void FromHexStr(const QString& Str, bool SpaceBetweenByte);
  // Replaces the file whole; false (the error box shown) when it failed.
  bool SaveToFile(const QString& FileName) const;
  // The whole file; empty when it is missing or empty.
  bool ReadFromFile(const QString& FileName);

  friend bool operator==(const TQZByteArray& A, const TQZByteArray& B) { return A.CmpArray(B); }

private:
  QByteArray FByteArray;
};
