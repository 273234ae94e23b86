#pragma once
// Types shared by both table engines: the field kinds (one enumeration, in the
// order both file formats number them), and the sort and save option sets.
// Plain declarations; any thread.

#include <QFlags>

#include <cstdint>

// Field kinds in declaration order; the ordinal is the stored code.
enum TVolgaFieldType : std::uint8_t {
  vftUnknown,
  vftSmallInt,
  vftInteger,
  vftLargeInt,
  vftBoolean,
  vftDouble,
  vftCurrency,
  vftDate,
  vftTime,
  vftDateTime,
  vftAutoInc,
  vftSmallStr,
  vftString,
  vftBlob,
  vftMemo,
  vftFmtMemo,
  vftGraphic
};
// The own typed table numbers its kinds the same way.
using TQZFieldType = TVolgaFieldType;

// The key buffers of both engines' key searches and ranges.
enum TKeyIndex { kiIndex, kiSearch, kiRangeStart, kiRangeEnd };

enum TVolgaSortOption { vsoCaseInsensitive = 0x1, vsoDescendSort = 0x2, vsoInsertInOrder = 0x4 };
Q_DECLARE_FLAGS(TVolgaSortOptions, TVolgaSortOption)
Q_DECLARE_OPERATORS_FOR_FLAGS(TVolgaSortOptions)
using TQZSortOptions = TVolgaSortOptions;

enum TVolgaSaveOption { savAutoBackup = 0x1, savSortOnIndex = 0x2, savSlowMode = 0x4 };
Q_DECLARE_FLAGS(TVolgaSaveOptions, TVolgaSaveOption)
Q_DECLARE_OPERATORS_FOR_FLAGS(TVolgaSaveOptions)
using TQZSaveOptions = TVolgaSaveOptions;

// The four kinds whose slot refers to a separately held byte block.
inline bool IsBlobType(TVolgaFieldType Type)
{
  return Type == vftBlob || Type == vftMemo || Type == vftFmtMemo || Type == vftGraphic;
}

// Width in bytes of the fixed numeric kinds; 0 for the text, blob and unknown kinds.
inline int FixedTypeSize(TVolgaFieldType Type)
{
  switch (Type) {
    case vftSmallInt:
    case vftBoolean:
      return 2;
    case vftInteger:
    case vftDate:
    case vftTime:
    case vftAutoInc:
      return 4;
    case vftLargeInt:
    case vftDouble:
    case vftCurrency:
    case vftDateTime:
      return 8;
    default:
      return 0;
  }
}

// Right-aligned numeric kinds.
inline bool IsAlignedType(TVolgaFieldType Type)
{
  return Type == vftSmallInt || Type == vftInteger || Type == vftLargeInt || Type == vftDouble || Type == vftCurrency ||
         Type == vftAutoInc;
}
