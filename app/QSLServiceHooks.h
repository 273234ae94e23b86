#pragma once
// Wires the online QSL services into the program: the real-time sender to
// the QSO save, the log grid and the messages window; the downloads to the
// log's synchronisation and the statistics; the upload and download menu
// commands (the main form itself uploads at log close and waits for the
// senders).

void RegisterQSLServiceHooks();
