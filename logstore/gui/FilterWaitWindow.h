#pragma once
// The wait window of a filter's try-out (LogMainFilter.h): its text with a
// "Break" button that cancels the filter, hidden when the filter is done.
// Main thread only.

#include "logstore/LogMainFilter.h"

TFilterWait FilterWaitWindow();
