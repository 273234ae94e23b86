#pragma once
// Small helpers the callbook services share: their addresses (main
// settings), their window flags (view settings), the call as a query value,
// the elements of an XML answer, and the error file of an answer.

#include <QByteArray>
#include <QString>

// The address Key of the main settings' Section (Default when not set),
// without trailing "/".
QString CallbookAddress(const QString& Section, const char* Key, const char* Default);
// A flag of the view settings' Section, false when not set.
bool CallbookViewFlag(const QString& Section, const QString& Key);
// A call as a query value: everything but letters, digits and "-._~"
// percent-encoded, the stroke of a portable call too, so that no typed
// character ends or extends the query.
QString QueryCall(const QString& Call);
// Writes Answer (only the answer: no request address, no credentials) to
// Errors/FileName of the data folder.
void SaveCallbookError(const QString& FileName, const QByteArray& Answer);
// The text of an answer's element Tag (matched without regard to case,
// entities decoded), empty when missing; and whether it is there at all.
QString AnswerElement(const QString& Answer, const char* Tag);
bool HasAnswerElement(const QString& Answer, const char* Tag);
