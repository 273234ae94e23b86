#pragma once
// The log's exchange with files and other stations wired into Zelqo3: the
// File menu's import, synchronisation, ADIF export and "Net setup" commands,
// the ADIF copy at shutdown, and the log network (started and stopped with
// the program, told of every saved QSO and of every refresh of the log
// view). Zelqo3 calls RegisterLogExchangeHooks once before the main form is
// made; the commands reach the log through the running main form. Main
// thread only.

void RegisterLogExchangeHooks();
