#pragma once
// `TVolgaMask`, the compiled pattern of the LIKE operator: "%" and "*" stand
// for any run of characters, "?" and "_" for one character, anything else for
// itself without regard to case. Immutable after construction; any thread.

#include <QString>

#include <vector>

class TVolgaMask {
public:
  // Raises EVolgaError "'<mask>' is an invalid mask at (<position>)" for more
  // than 30 run wildcards.
  explicit TVolgaMask(const QString& MaskValue);
  bool Matches(const QString& AText) const;

private:
  struct TItem {
    bool Run = false;
    bool Any = false;
    bool End = false;
    QChar Char;
  };
  std::vector<TItem> FMask;
};
