// Speed of the table engines: the own typed table's insert in order and key
// search, the engine table's load and save, and filter evaluation.

#include "bench/BenchTargets.h"
#include "tables/QZTable.h"
#include "tables/VolgaCursor.h"
#include "tables/VolgaFilter.h"
#include "tables/VolgaParser.h"

#include <random>

namespace {

constexpr int KRows = 100000;

// Zero padding makes text order equal number order: 42 becomes K000042, which sorts before
// K000100. Keys below KRows fit the six digits.
QString KeyText(int Value)
{
  return QStringLiteral("K%1").arg(Value, 6, 10, QLatin1Char('0'));
}

std::vector<int> ShuffledKeys()
{
  std::vector<int> Keys(KRows);
  for (int I = 0; I < KRows; ++I) {
    Keys[size_t(I)] = I;
  }
  // The fixed seed repeats the same permutation at each call, so the insert and find benchmarks
  // fill their tables alike.
  std::shuffle(Keys.begin(), Keys.end(), std::mt19937(7));
  return Keys;
}

void FillQZTable(TQZTable& Table, const std::vector<int>& Keys)
{
  Table.Fields().AddField("Mult", vftString, 20);
  Table.Fields().AddField("Bands", vftInteger, 0);
  Table.SetActive(true);
  // The sort on Mult is chosen while the table is still empty, ahead of the first in-order post.
  Table.Sort("Mult", false);
  for (int Key : Keys) {
    Table.Insert();
    Table.FieldByName("Mult")->SetAsString(KeyText(Key));
    Table.FieldByName("Bands")->SetAsInteger(Key);
    Table.Post(vsoInsertInOrder);
  }
}

void BM_QZTableInsertInOrder(benchmark::State& State)
{
  const std::vector<int> Keys = ShuffledKeys();
  for (auto _ : State) {
    // A new table for each iteration: the time covers field setup, key texts and destruction as
    // well as the inserts.
    TQZTable Table;
    FillQZTable(Table, Keys);
    benchmark::DoNotOptimize(Table.RecordCount());
  }
  State.SetItemsProcessed(State.iterations() * KRows);
}
BENCHMARK(BM_QZTableInsertInOrder)->Unit(benchmark::kMillisecond);

void BM_QZTableFind(benchmark::State& State)
{
  const std::vector<int> Keys = ShuffledKeys();
  TQZTable Table;
  FillQZTable(Table, Keys);
  size_t Next = 0;
  for (auto _ : State) {
    // Next wraps round the shuffled keys, so lookups jump about the table, and each key sought was
    // inserted before. Formatting the key text is part of the measured time.
    const bool Found = Table.Find("Mult", {KeyText(Keys[Next++ % Keys.size()])}, true);
    benchmark::DoNotOptimize(Found);
  }
  State.SetItemsProcessed(State.iterations());
}
BENCHMARK(BM_QZTableFind);

// The order of the AddField calls fixes the indexes 1 to 5 used below; the loop leaves Id, index
// 0, unwritten. One buffer serves all rows, so each pass sets those five slots anew.
void FillCursor(TVolgaCursor& Cursor)
{
  Cursor.AddField("Id", vftAutoInc, 0);
  Cursor.AddField("Call", vftString, 40);
  Cursor.AddField("Band", vftSmallStr, 10);
  Cursor.AddField("Freq", vftDouble, 0);
  Cursor.AddField("Ok", vftBoolean, 0);
  Cursor.AddField("N", vftInteger, 0);
  std::uint8_t* Buf = Cursor.NewRecBuf();
  QString Msg;
  for (int I = 0; I < KRows; ++I) {
    const QByteArray Call = (I % 3 ? "DL" : "UA") + QByteArray::number(I) + "ABC";
    SetFieldFromText(Buf + Cursor.GetFieldInfo(1)->Offset, Call, *Cursor.GetFieldInfo(1));
    SetFieldFromText(Buf + Cursor.GetFieldInfo(2)->Offset, "20m", *Cursor.GetFieldInfo(2));
    WriteSlot<double>(Buf + Cursor.GetFieldInfo(3)->Offset, 14000.0 + I);
    // A Boolean slot is written as 16 bits, -1 for true; odd rows are true.
    WriteSlot<std::int16_t>(Buf + Cursor.GetFieldInfo(4)->Offset, I % 2 ? -1 : 0);
    WriteSlot<std::int32_t>(Buf + Cursor.GetFieldInfo(5)->Offset, I % 1000);
    Cursor.SaveRecord(Buf, nullptr, Msg);
  }
  Cursor.ClearData(Buf);
}

void BM_VolgaSave(benchmark::State& State)
{
  TVolgaCursor Cursor;
  FillCursor(Cursor);
  for (auto _ : State) {
    benchmark::DoNotOptimize(Cursor.SaveToBytes());
  }
  State.SetItemsProcessed(State.iterations() * KRows);
}
BENCHMARK(BM_VolgaSave)->Unit(benchmark::kMillisecond);

void BM_VolgaLoad(benchmark::State& State)
{
  TVolgaCursor Source;
  FillCursor(Source);
  // Made once before the loop, so saving is not part of the load time.
  const QByteArray Image = Source.SaveToBytes();
  for (auto _ : State) {
    TVolgaCursor Cursor;
    QString Msg;
    benchmark::DoNotOptimize(Cursor.LoadFromBytes(Image, Msg));
  }
  State.SetItemsProcessed(State.iterations() * KRows);
  State.SetBytesProcessed(State.iterations() * Image.size());
}
BENCHMARK(BM_VolgaLoad)->Unit(benchmark::kMillisecond);

void BM_FilterEvaluation(benchmark::State& State)
{
  TVolgaCursor Cursor;
  FillCursor(Cursor);
  TVolgaParser Parser;
  Parser.ParseText("N > 500 AND Call LIKE 'DL%' AND Ok = TRUE");
  std::vector<TVolgaCField> List;
  Parser.PrepareFilterExpr(List, 0);
  // Parsing and binding happen once, outside the timed loop. About one row in six meets all three
  // conditions: row 503 does (DL503ABC, odd, N = 503), row 501 has a UA call and row 502 is not
  // Ok.
  const TVolgaFilter Filter(List, Cursor);
  for (auto _ : State) {
    int Accepted = 0;
    for (int I = 0; I < Cursor.RecordCount(); ++I) {
      Accepted += Filter.Accept(Cursor.GetData(I)->Data, false) ? 1 : 0;
    }
    benchmark::DoNotOptimize(Accepted);
  }
  State.SetItemsProcessed(State.iterations() * KRows);
}
BENCHMARK(BM_FilterEvaluation)->Unit(benchmark::kMillisecond);

}  // namespace

ZELQO_BENCHMARK_MAIN()
