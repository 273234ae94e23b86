#pragma once
// Shows the web requests the program's wait window: its handle receives
// their progress messages (1324, 1325) when a request names no window of its
// own, and its "Break" button breaks their waits. Called once on the main
// thread at start-up, before worker threads run.

void UseWaitFormForHTTP();
