#include "cwkeyer/MorseTable.h"

#include "platform/CodePage.h"

#include <QHash>
#include <QString>

namespace {

// Latin letters, digits and punctuation (ITU-R M.1677 and the signs of the
// station's keyers).
const QHash<char16_t, QByteArray>& LatinTable()
{
  static const QHash<char16_t, QByteArray> table{
      {u'A', ".-"},     {u'B', "-..."},     {u'C', "-.-."},     {u'D', "-.."},    {u'E', "."},      {u'F', "..-."},
      {u'G', "--."},    {u'H', "...."},     {u'I', ".."},       {u'J', ".---"},   {u'K', "-.-"},    {u'L', ".-.."},
      {u'M', "--"},     {u'N', "-."},       {u'O', "---"},      {u'P', ".--."},   {u'Q', "--.-"},   {u'R', ".-."},
      {u'S', "..."},    {u'T', "-"},        {u'U', "..-"},      {u'V', "...-"},   {u'W', ".--"},    {u'X', "-..-"},
      {u'Y', "-.--"},   {u'Z', "--.."},     {u'0', "-----"},    {u'1', ".----"},  {u'2', "..---"},  {u'3', "...--"},
      {u'4', "....-"},  {u'5', "....."},    {u'6', "-...."},    {u'7', "--..."},  {u'8', "---.."},  {u'9', "----."},
      {u'.', ".-.-.-"}, {u',', "--....--"}, {u'-', "-......-"}, {u'/', "-..-."},  {u'?', "..--.."}, {u'=', "-...-"},
      {u'+', ".-.-."},  {u'!', ".-..."},    {u'#', "-.--."},    {u'$', "...-.-"}, {u'*', "...-.-"}, {u'%', "...-."},
      {u'&', "-.-.-"},  {u'@', ".-.-"},
  };
  return table;
}

// Cyrillic capitals А (U+0410) to Я (U+042F) in alphabet order.
const QByteArray CyrillicTable[32] = {
    ".-",   "-...", ".--",  "--.",  "-..",  ".",    "...-", "--..",  "..",   ".---", "-.-",
    ".-..", "--",   "-.",   "---",  ".--.", ".-.",  "...",  "-",     "..-",  "..-.", "....",
    "-.-.", "---.", "----", "--.-", "",     "-.--", "-..-", "..-..", "..--", ".-.-",
};

bool StaysInText(QChar Character)
{
  static const QString controls = QStringLiteral(" <>_|") + QChar(CWEndMarker);
  return controls.contains(Character);
}

}  // namespace

QByteArray MorseElements(QChar Character)
{
  const char16_t upper = Character.toUpper().unicode();
  if (upper >= 0x0410 && upper <= 0x042F) {
    return CyrillicTable[upper - 0x0410];
  }
  return LatinTable().value(upper);
}

QByteArray CWTextToElements(const QByteArray& Text)
{
  const QString text = DecodeText8(Text);
  QByteArray elements;
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar character = text.at(i);
    if (character == QChar(CWSpeedMarker)) {
      elements += character.toLatin1();
      elements += text.mid(i + 1, 3).toLatin1();
      i += 3;
    } else if (StaysInText(character)) {
      elements += character.toLatin1();
    } else {
      elements += MorseElements(character);
    }
  }
  return elements;
}
