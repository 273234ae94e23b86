#pragma once
// The CD-ROM callbooks: the QRZ CD-ROM callbook (QRZCall.dll with its index
// CALLBKC.IDX) and the RAC callbook (raccd32a.dll). They fill a name or QTH
// the local call search left empty. The libraries are loaded as the main
// settings' [CallBook] section says, through platform/OfflineCallbookLibrary.h;
// on this system they do not exist and loading them fails with the usual
// message. Main thread only.

#include <QByteArray>
#include <QString>

#include <functional>

// The fields of a QRZ CD-ROM record that are used; empty when absent.
struct TQRZCallbookRecord {
  QString LastName;
  QString FirstName;
  QString Street;
  QString City;
  QString Zip;
  QString FormerCall;
};

// Splits a record at ","; when its second field holds a digit the record
// only points to a newer call and that field is the former call.
TQRZCallbookRecord ParseQRZCallbookRecord(const QString& Record);

// (Re)loads the libraries the settings ask for, telling the operator of each
// one that cannot be used.
void InitOfflineCallbooks();
void FreeOfflineCallbooks();

// Each fills Name and QTH only where they are empty, and asks its library
// only when one of them is empty.
void FindInOfflineCallbooks(const QString& Call, QString& Name, QString& QTH);
void FindInQRZCallbook(const QString& Call, QString& Name, QString& QTH);
void FindInRACCallbook(const QString& Call, QString& Name, QString& QTH);

// Tests the RAC library against the database at Path and tells the operator
// the result; true when the database fits.
bool CheckRACCallbookDatabase(const QByteArray& Path);

// The QRZ callbook window while it is open (set and cleared by it).
struct TQRZCallbookView {
  // The call line: the call found, or "Not in base!".
  std::function<void(const QString& Text)> ShowCall;
  std::function<void(const TQRZCallbookRecord& Record)> ShowRecord;
};
TQRZCallbookView& QRZCallbookView();
