#pragma once
// CallHook, for the hook structs that other units still fill in.

#include <utility>

// Calls Hook when it is registered.
template <class THookFunction, class... TArgs>
void CallHook(const THookFunction& Hook, TArgs&&... Args)
{
  if (Hook) {
    Hook(std::forward<TArgs>(Args)...);
  }
}
