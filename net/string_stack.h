// string_stack.h: a growable list of strings with Join, used to build and collect HTTP lines.
#pragma once

#include <vector>

#include "host/zu_string.h"

class StringStack {
 public:
  void Push(const String& text) {
    // Grows to 2 x count + 10 when full.
    if (items.size() == items.capacity()) items.reserve(2 * items.size() + 10);
    items.push_back(text);
  }
  int Length() const { return static_cast<int>(items.size()); }
  const String& Get(int index) const { return items.at(static_cast<size_t>(index)); }
  void Clear() { items.clear(); }
  std::vector<String> ToArray() const { return items; }
  String Join(const String& separator) const {
    String joined;
    for (size_t i = 0; i < items.size(); ++i) {
      if (i > 0) joined += separator;
      joined += items[i];
    }
    return joined;
  }

 private:
  std::vector<String> items;
};
