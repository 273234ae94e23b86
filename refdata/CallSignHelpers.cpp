/*
 * Tests and cuts up call signs and references found in free text, and keeps the list of selected
 * calls. The text functions work on their arguments alone, except that a call's validity is
 * decided by ParseCall. The selected calls live in one shared object: loading reads them from a
 * settings store, swaps the list under a lock and then runs the hook, and saving writes the store
 * and loads again. Readers receive a copy of the list.
 */
#include "refdata/CallSignHelpers.h"

#include "Utils/IniFile.h"
#include "Utils/RegularQZ.h"
#include "refdata/CountryLookup.h"

#include <array>
#include <mutex>

namespace {

const QString cSelectedSection = QStringLiteral("ColorOfCountryStatus");

const std::array<QStringView, 5> cNotCallWords = {u"ASIA", u"VK/ZL", u"SORRY", u"SRI", u"NIL"};
const std::array<QStringView, 7> cIOTAContinents = {u"EU", u"AS", u"AF", u"SA", u"NA", u"AN", u"OC"};
// The order in which ExtractIOTAReference tries the continent codes.
const std::array<QStringView, 7> cIOTASearchOrder = {u"EU", u"AS", u"NA", u"SA", u"AF", u"OC", u"AN"};

bool IsDigit(QChar C)
{
  return C >= u'0' && C <= u'9';
}

// Characters that may follow the digits of an IOTA reference in a text.
bool EndsIOTADigits(QStringView Text, qsizetype Pos)
{
  return Pos >= Text.size() || QStringView(u" ,.;:").contains(Text[Pos]);
}

// The reference of one continent code found in Text, or empty.
QString FindIOTAReference(QStringView Text, QStringView Code)
{
  QStringView rest = Text;
  for (;;) {
    const qsizetype at = rest.indexOf(Code);
    // The shortest form is a two-letter code and three digits, five characters.
    if (at < 0 || rest.size() < at + 5) {
      return QString();
    }
    const QChar after = rest[at + 2];
    const qsizetype digitsAt = (after == u'-' || after == u' ') ? at + 3 : at + 2;
    const QStringView digits = rest.mid(digitsAt, 3);
    // The end test refuses longer numbers: in "EU1234" the digits "123" are followed by "4", so it
    // is no reference.
    if (EndsIOTADigits(rest, digitsAt + 3)) {
      const QString ref = Code.toString() + u'-' + digits.toString();
      if (IsValidIOTAReference(ref)) {
        return ref;
      }
    }
    // Goes on one character later, so "EUROPE EU-005" still yields EU-005 after the first "EU"
    // fails.
    rest = rest.sliced(at + 1);
  }
}

struct TSelectedCalls {
  // The list is read by the spot intake thread while the main thread may
  // reload it: it changes and is copied only under ListLock.
  mutable std::mutex ListLock;
  QStringList List;
  TQZIniFile* MainIni = nullptr;
  TQZIniFile* ViewIni = nullptr;
  std::function<void()> ChangedHook;

  // The store that holds the list: the view's when the main file says so.
  TQZIniFile* ListIni() const
  {
    // Without a view store the main one is used, whatever the setting says; the result is null
    // when there is no main store.
    if (MainIni && ViewIni && MainIni->ReadBool(cSelectedSection, QStringLiteral("SaveSelectedCallsInView"), false)) {
      return ViewIni;
    }
    return MainIni;
  }
};

TSelectedCalls& SelectedCalls()
{
  static TSelectedCalls selected;
  return selected;
}

}  // namespace

bool IsValidCall(const QString& Call, const QString& Exception)
{
  // The exception passes without parsing. An empty call with an empty exception is therefore also
  // accepted.
  if (Call == Exception) {
    return true;
  }
  TCallData data;
  ParseCall(Call, TodayDayNumber(), true, data);
  return data.Valid;
}

void ExtractViaCall(const QString& Text, QString& Call)
{
  Call.clear();
  const QString text = Text.toUpper();
  const qsizetype via = text.indexOf(QStringLiteral("VIA"));
  if (via < 0) {
    return;
  }
  // The character right after "VIA" is passed over.
  const QString rest = text.mid(via + 4).trimmed();
  // Without a space indexOf gives -1, and left(-1) returns the whole rest, so a call at the end of
  // the text is found too.
  const QString word = rest.left(rest.indexOf(u' ')).trimmed();
  if (IsValidCall(word, QString())) {
    Call = word;
  }
}

void RemoveCallSuffixes(QString& Call)
{
  bool removed = true;
  // Passes repeat because removing one suffix may uncover another that was already tried, as with
  // two suffixes in a row.
  while (removed) {
    removed = false;
    for (QStringView suffix : cRemovableSuffixes) {
      if (Call.size() > suffix.size() && Call.endsWith(suffix) && Call[Call.size() - suffix.size() - 1] == u'/') {
        Call.chop(suffix.size() + 1);
        removed = true;
      }
    }
  }
}

bool LooksLikeCall(const QString& Word)
{
  return Word.size() >= 3 && Word.size() <= 12 && !Word.startsWith(QStringLiteral("TEST")) &&
         std::find(cNotCallWords.begin(), cNotCallWords.end(), QStringView(Word)) == cNotCallWords.end();
}

bool IsPortableCall(const QString& Call)
{
  return Call.endsWith(QStringLiteral("/P")) || Call.endsWith(QStringLiteral("/M")) ||
         Call.endsWith(QStringLiteral("/MM"));
}

void LeadingCallChars(const QString& Text, QString& Call)
{
  qsizetype length = 0;
  while (length < Text.size() &&
         (Text[length] == u'/' || IsDigit(Text[length]) || (Text[length] >= u'A' && Text[length] <= u'Z'))) {
    ++length;
  }
  Call = Text.left(length);
}

void ReplaceCallPrefix(const QString& Call, const QString& OldPrefix, const QString& NewPrefix, QString& Result)
{
  // An empty OldPrefix matches every call, so NewPrefix is then simply put in front.
  Result = Call.startsWith(OldPrefix) ? NewPrefix + Call.mid(OldPrefix.size()) : QString();
}

bool IsValidIOTAReference(const QString& Text)
{
  if (Text.isEmpty()) {
    return true;
  }
  return Text.size() == 6 &&
         std::find(cIOTAContinents.begin(), cIOTAContinents.end(), QStringView(Text).left(2)) !=
             cIOTAContinents.end() &&
         Text[2] == u'-' && IsDigit(Text[3]) && IsDigit(Text[4]) && IsDigit(Text[5]);
}

bool ExtractIOTAReference(const QString& Text, QString& Ref)
{
  const QString text = Text.toUpper();
  // The order of the codes decides, not the position in the text: "AS-007 EU-005" gives EU-005.
  for (QStringView code : cIOTASearchOrder) {
    Ref = FindIOTAReference(text, code);
    if (!Ref.isEmpty()) {
      return true;
    }
  }
  return false;
}

bool IsRDAReference(const QString& Text)
{
  return Text.size() == 5 && Text[2] == u'-';
}

// ---- Selected calls ---------------------------------------------------------------

void SetSelectedCallsSettings(TQZIniFile* MainIni, TQZIniFile* ViewIni)
{
  // Only the pointers are kept, so the stores must outlive their use here or be cleared with null.
  // The list itself is not reloaded by this call.
  SelectedCalls().MainIni = MainIni;
  SelectedCalls().ViewIni = ViewIni;
}

void SetSelectedCallsChangedHook(std::function<void()> Hook)
{
  SelectedCalls().ChangedHook = std::move(Hook);
}

void LoadSelectedCallsList()
{
  TSelectedCalls& selected = SelectedCalls();
  const TQZIniFile* ini = selected.ListIni();
  const QString text =
      ini ? ini->ReadString(cSelectedSection, QStringLiteral("SelectedCallsList"), QString()) : QString();
  // As lines of a text: a last ";" ends the last line and adds none.
  QStringList list = text.split(u';');
  // "A;B;" splits into "A", "B" and an empty piece, which is removed. An empty text splits into
  // one empty piece, so the list becomes empty.
  if (text.isEmpty() || text.endsWith(u';')) {
    list.removeLast();
  }
  {
    // The lock is released before the hook runs: a hook that calls SelectedCallsList would
    // otherwise block on the same mutex.
    std::lock_guard lock(selected.ListLock);
    selected.List = std::move(list);
  }
  if (selected.ChangedHook) {
    selected.ChangedHook();
  }
}

void SaveSelectedCallsList(const QStringList& Strings)
{
  TQZIniFile* ini = SelectedCalls().ListIni();
  if (ini) {
    ini->WriteString(cSelectedSection, QStringLiteral("SelectedCallsList"), Strings.join(u';'));
  }
  // The list always comes from the store: with no store it ends up empty, and a string containing
  // ";" comes back as two lines.
  LoadSelectedCallsList();
}

bool IsCallInSelectedList(const QString& Call)
{
  // Walks a copy, so the lock is not held while masks are matched and a reload meanwhile does not
  // disturb the loop.
  for (const QString& line : SelectedCallsList()) {
    if (line == Call || ScanStringQZ(Call, line, std::span<const TScanValue>()) > 0) {
      return true;
    }
  }
  return false;
}

QStringList SelectedCallsList()
{
  const TSelectedCalls& selected = SelectedCalls();
  std::lock_guard lock(selected.ListLock);
  return selected.List;
}
