#pragma once
// Wires the online QSL services into the program: the real-time sender to
// the QSO save, the log grid and the messages window; the downloads to the
// log's synchronisation and the statistics; the upload and download menu
// commands; the upload at log close and the wait for the senders.

void RegisterQSLServiceHooks();
