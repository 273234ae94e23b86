#pragma once
// Secrets in settings files (web-service passwords) in protected form:
// AES-256-GCM under a per-user key kept in ~/.config/Zelqo/ (mode 0600,
// made on first use). A stored value without the protected prefix is a plain
// value from older files and is read as it stands. Any thread. Never log or
// show a secret: error boxes name the key file, never the value.

#include <QString>

class TQZIniFile;

// A secret the program keeps in a settings store.
struct TSecretSetting {
  const char* Section;
  const char* Ident;
};
// Every secret key of the program's settings: the passwords of the web
// services and of the e-mail account, Club Log's application key and
// QRZ.com's upload key. Any key whose name ends in "Password" counts as a
// secret too (IsSecretSetting).
extern const TSecretSetting SecretSettings[];
extern const int SecretSettingCount;
// Section/Ident holds a secret (letter case ignored).
bool IsSecretSetting(const QString& Section, const QString& Ident);

// The per-user key file: $XDG_CONFIG_HOME (else ~/.config) + "/Zelqo/ProtectedData.key".
QString ProtectedDataKeyFile();

// True when Stored carries the protected prefix.
bool IsProtectedText(const QString& Stored);
// The protected form of Plain; an empty text stays empty. Empty (and an
// error box) when the key can't be made or read.
QString ProtectText(const QString& Plain);
// The secret of a stored value: a plain value as it stands, a protected one
// decrypted. False (Plain empty) when a protected value does not decrypt with
// this user's key.
bool UnprotectText(const QString& Stored, QString& Plain);

// Section/Ident of a store through the two functions above. Reading a plain
// value gives it as it stands and puts its protected form in the store, so
// the store's next save no longer holds the secret in the clear.
void WriteProtectedString(TQZIniFile& IniFile, const QString& Section, const QString& Ident, const QString& Plain);
QString ReadProtectedString(TQZIniFile& IniFile, const QString& Section, const QString& Ident);

// Puts every secret of IniFile that is stored plain into protected form (in
// the store; the caller saves it); the number rewritten. -1 (after the key's
// error box) when there is no usable key; what was rewritten before stays
// in the store.
int ProtectPlainSecrets(TQZIniFile& IniFile);
// The start-up rewrite: every settings file (*.ini) under DataFolder's INI
// folder and its subfolders (main settings, views, profiles) that holds a
// plain secret is rewritten with it protected. Runs before the settings
// stores are loaded, so that none of them writes the plain value back. The
// number of secrets rewritten.
int ProtectPlainSecretsInDataFolder(const QString& DataFolder);
