#pragma once
// The one place where 8-bit text meets QString. The system's 8-bit code page
// is UTF-8; bytes that are not valid UTF-8 are read as Windows-1252, so files
// brought from the old platform still read. Writing is always UTF-8 without a
// byte-order mark. Stateless and safe on any thread.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <string>

// Which encoding a text file declared with its byte-order mark.
enum TTextEncoding { teNone, teUtf8, teUtf16LE, teUtf16BE };

// True when every byte is ASCII (an empty text too), which reads the same
// in every code page.
bool IsAscii8(QByteArrayView Bytes);

// Bytes of the 8-bit code page to text: UTF-8 when valid, else Windows-1252.
QString DecodeText8(const QByteArray& Bytes);

// Text to the 8-bit code page (UTF-8).
QByteArray EncodeText8(const QString& Text);

// The same into Scratch, whose memory is reused from text to text: for a
// writer of millions of fields. The bytes stay valid until Scratch changes.
QByteArrayView EncodeText8Into(std::string& Scratch, const QString& Text);

// Text to at most MaxBytes bytes of the 8-bit code page, cut at a character
// boundary, never inside a UTF-8 sequence or a surrogate pair.
QByteArray EncodeText8Cut(const QString& Text, int MaxBytes);

// Cuts 8-bit bytes to at most MaxBytes without splitting a UTF-8 sequence.
QByteArray CutText8(const QByteArray& Bytes, int MaxBytes);

// The encoding named by a byte-order mark at the start of Bytes, and its length.
TTextEncoding DetectByteOrderMark(const QByteArray& Bytes, int* MarkLength = nullptr);

// Decodes a file's bytes: the byte-order mark decides (and is skipped); without
// one the 8-bit code page is used. Encoding, when not teNone, forces that
// encoding (its own mark, when present, is still skipped).
QString DecodeTextFile(const QByteArray& Bytes, TTextEncoding Encoding = teNone);

// Encodes text in the given encoding without a byte-order mark (teNone: 8-bit).
QByteArray EncodeText(const QString& Text, TTextEncoding Encoding = teNone);
