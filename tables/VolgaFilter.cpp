/*
 * Turns parsed conditions into items of a left field and either a right field or a constant slot,
 * then tests record buffers against them. The constructor does the lookups, type checks and
 * conversions, so Accept only reads slots and compares. Accept passes each item to AcceptItem and
 * stops at the first that fails. Constants are owned by the items and freed through
 * ReleaseConstants.
 */
#include "tables/VolgaFilter.h"

#include "platform/CodePage.h"
#include "tables/TableErrors.h"

namespace {
[[noreturn]] void RaiseNotFound(const QByteArray& Name)
{
  throw EVolgaError(QStringLiteral("Field %1 is not found").arg(DecodeText8(Name)));
}

bool InIntegerGroup(TVolgaFieldType Type)
{
  return Type == vftInteger || Type == vftDate || Type == vftTime || Type == vftAutoInc;
}

bool InFloatGroup(TVolgaFieldType Type)
{
  return Type == vftDouble || Type == vftCurrency || Type == vftDateTime;
}

QByteArray ConstantText(const TVolgaCField& Cond)
{
  switch (Cond.TokenType2) {
    case vttTrue:
      return "TRUE";
    case vttFalse:
      return "FALSE";
    case vttNull:
      return QByteArray();
    default:
      return Cond.Name2;
  }
}
}  // namespace

// Date, time, auto-increment and integer kinds mix freely, as do double, currency and date-time;
// across groups, such as integer against double, the answer is false.
bool FieldTypesComparable(TVolgaFieldType A, TVolgaFieldType B)
{
  return A == B || (InIntegerGroup(A) && InIntegerGroup(B)) || (InFloatGroup(A) && InFloatGroup(B));
}

TVolgaFilter::TVolgaFilter(std::vector<TVolgaCField>& Conditions, const TVolgaCursor& Cursor)
{
  try {
    for (TVolgaCField& Cond : Conditions) {
      TItem Item;
      // The item points into the caller's vector, so that vector must not be resized or destroyed
      // while the filter is in use.
      Item.Cond = &Cond;
      Item.Left = Cursor.FindFieldInfo(DecodeText8(Cond.Name));
      if (!Item.Left) {
        RaiseNotFound(Cond.Name);
      }
      // A quoted right side is tried as a field name first and becomes a constant only when no
      // such field exists; a bare identifier must resolve.
      const bool NamedRight = Cond.TokenType2 == vttIdent || Cond.TokenType2 == vttQuoted;
      Item.Right = NamedRight ? Cursor.FindFieldInfo(DecodeText8(Cond.Name2)) : nullptr;
      Cond.Maska.reset();
      Cond.CompText.clear();
      if (Cond.TokenType2 == vttIdent && !Item.Right) {
        RaiseNotFound(Cond.Name2);
      }
      if (Item.Right && !FieldTypesComparable(Item.Left->DataType, Item.Right->DataType)) {
        throw EVolgaError(QStringLiteral("Types of compared fields are not equal"));
      }
      if (!Item.Right) {
        Cond.CompText = ConstantText(Cond);
        if (Cond.Clause == vcLike && Cond.TokenType2 == vttQuoted) {
          Cond.Maska = std::make_shared<TVolgaMask>(DecodeText8(Cond.CompText));
        }
        Item.Constant = NewRecordBuffer(Item.Left->DataSize);
        TVolgaField Slot = *Item.Left;
        // The constant buffer holds this one slot at its start, whatever the field's offset in a
        // record.
        Slot.Offset = 0;
        SetFieldFromText(Item.Constant, Cond.CompText, Slot);
      }
      // Stored before the LIKE check, so that the handler below also frees this item's constant.
      FItems.push_back(Item);
      // A LIKE needs a pattern: a number, NULL, TRUE, FALSE or another field
      // on its right gives none.
      if (Cond.Clause == vcLike && !Cond.Maska) {
        throw EVolgaError(QStringLiteral("Error in comparison expression"));
      }
    }
  } catch (...) {
    // A constructor that throws gets no destructor call, so the constants made so far are freed
    // here.
    ReleaseConstants();
    throw;
  }
}

TVolgaFilter::~TVolgaFilter()
{
  ReleaseConstants();
}

void TVolgaFilter::ReleaseConstants()
{
  for (TItem& Item : FItems) {
    if (Item.Constant) {
      ClearSlot(Item.Constant, TSlotDesc{Item.Left->DataType, 0, Item.Left->DataSize, Item.Left->Size});
      delete[] Item.Constant;
      Item.Constant = nullptr;
    }
  }
  FItems.clear();
}

bool TVolgaFilter::AcceptItem(const TItem& Item, const std::uint8_t* RecBuf, bool IgnoreCase) const
{
  const TVolgaCField& Cond = *Item.Cond;
  const std::uint8_t* LeftSlot = RecBuf + Item.Left->Offset;
  if (Cond.Clause == vcLike) {
    return Cond.Maska->Matches(GetSlotText(LeftSlot, *Item.Left, false));
  }
  // The "*=" clause rejects no record.
  if (Cond.Clause == vcLeftEqual) {
    return true;
  }
  const std::uint8_t* RightSlot = Item.Right ? RecBuf + Item.Right->Offset : Item.Constant;
  const int Result = CompareFieldValues(LeftSlot, RightSlot, *Item.Left, IgnoreCase);
  switch (Cond.Clause) {
    case vcEqual:
      return Result == 0;
    case vcGreat:
      return Result > 0;
    case vcLess:
      return Result < 0;
    case vcGreatEqual:
      return Result >= 0;
    case vcLessEqual:
      return Result <= 0;
    case vcNotEqual:
      return Result != 0;
    default:
      return false;
  }
}

bool TVolgaFilter::Accept(const std::uint8_t* RecBuf, bool IgnoreCase) const
{
  if (!RecBuf) {
    return false;
  }
  for (const TItem& Item : FItems) {
    if (!AcceptItem(Item, RecBuf, IgnoreCase)) {
      return false;
    }
  }
  return true;
}
