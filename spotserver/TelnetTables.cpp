#include "spotserver/TelnetTables.h"

#include "Utils/ProtectedData.h"
#include "platform/CodePage.h"
#include "tables/VolgaCursor.h"

#include <QFile>

#include <functional>

namespace {

// Loads the table and calls Row for each record with the texts of Columns.
TTableReadResult ReadTable(const QString& FileName, const QStringList& Columns,
                           const std::function<void(const QStringList& Values)>& Row)
{
  QFile file(FileName);
  if (!file.exists()) {
    return trrMissing;
  }
  TVolgaCursor cursor;
  QString message;
  if (!file.open(QIODevice::ReadOnly) || !cursor.LoadFromBytes(file.readAll(), message)) {
    return trrUnreadable;
  }
  std::vector<const TVolgaField*> fields;
  for (const QString& column : Columns) {
    fields.push_back(cursor.FindFieldInfo(column));
    if (fields.back() == nullptr) {
      return trrUnreadable;
    }
  }
  QStringList values;
  for (int record = 0; record < cursor.RecordCount(); ++record) {
    values.clear();
    for (const TVolgaField* field : fields) {
      values.append(QString());
      cursor.GetFieldText(field, cursor.GetData(record), values.back(), true, false);
    }
    Row(values);
  }
  return trrOk;
}

}  // namespace

TTableReadResult ReadTelnetServers(const QString& FileName, std::vector<TTelnetServer>& Servers)
{
  Servers.clear();
  const QStringList columns{QStringLiteral("Address"), QStringLiteral("Port"), QStringLiteral("Use")};
  return ReadTable(FileName, columns, [&Servers](const QStringList& Values) {
    if (Values[2] == QStringLiteral("Yes")) {
      Servers.push_back({Values[0].trimmed(), Values[1].trimmed()});
    }
  });
}

TTableReadResult ReadTelnetScripts(const QString& FileName, std::vector<TScript>& Scripts)
{
  Scripts.clear();
  const QStringList columns{QStringLiteral("LoginPrompt"), QStringLiteral("LoginPromptAnswer")};
  // Answers are stored protected; one that does not open with this user's
  // key makes the table unreadable rather than send a wrong answer.
  bool sealedAnswerUnreadable = false;
  const TTableReadResult result = ReadTable(FileName, columns, [&](const QStringList& Values) {
    QString answer;
    sealedAnswerUnreadable = !UnprotectText(Values[1], answer) || sealedAnswerUnreadable;
    Scripts.push_back({EncodeText8(Values[0]), EncodeText8(answer)});
  });
  return sealedAnswerUnreadable ? trrUnreadable : result;
}
