#pragma once
// Checks a minisign signature (file + ".minisig") against a minisign public
// key: Ed25519 through OpenSSL, over the file itself ("Ed") or over its
// BLAKE2b-512 hash ("ED", minisign's default), and the global signature over
// the trusted comment. Nothing downloaded is kept or run unless this says
// yes. Pure; any thread.

#include <QByteArray>
#include <QString>

// True when Signature (the text of a .minisig file) is a valid signature of
// Data by the key of PublicKey (the text of a minisign .pub file, or its
// base64 line alone). Otherwise false with the reason in Error.
bool VerifyMinisign(const QByteArray& Data, const QByteArray& Signature, const QByteArray& PublicKey, QString& Error);
