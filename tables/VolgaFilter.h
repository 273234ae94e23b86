#pragma once
// A filter's condition list prepared against one table and evaluated against
// its records: field names resolved, constants converted to the left field's
// kind once, LIKE patterns compiled. Built and used on the dataset's thread;
// the cursor must outlive it and keep its fields.

#include "tables/VolgaCursor.h"
#include "tables/VolgaParser.h"

#include <cstdint>
#include <vector>

class TVolgaFilter {
public:
  // Prepares Conditions (their CompText and Maska are filled) against the
  // cursor's fields. Raises EVolgaError: "Field %s is not found", "Types of
  // compared fields are not equal", and "Error in comparison expression" for
  // a LIKE whose right side is no quoted pattern.
  TVolgaFilter(std::vector<TVolgaCField>& Conditions, const TVolgaCursor& Cursor);
  ~TVolgaFilter();
  TVolgaFilter(const TVolgaFilter&) = delete;
  TVolgaFilter& operator=(const TVolgaFilter&) = delete;

  // True when the record buffer meets every condition.
  bool Accept(const std::uint8_t* RecBuf, bool IgnoreCase) const;

private:
  struct TItem {
    const TVolgaCField* Cond = nullptr;
    const TVolgaField* Left = nullptr;
    const TVolgaField* Right = nullptr;
    std::uint8_t* Constant = nullptr;  // one slot of the left field's kind
  };
  void ReleaseConstants();
  bool AcceptItem(const TItem& Item, const std::uint8_t* RecBuf, bool IgnoreCase) const;
  std::vector<TItem> FItems;
};

// True when both kinds may be compared as stored values.
bool FieldTypesComparable(TVolgaFieldType A, TVolgaFieldType B);
