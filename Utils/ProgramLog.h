#pragma once
// The program log: one text file per program, <data folder>/Debug/<program>.log,
// where errors that the code catches and handles leave their cause, with the
// time, for the operator and for whoever answers his report. Any thread: each
// line is appended whole under one lock; the file is opened per line, so a
// crash loses nothing already written. Before the data folder is known, lines
// go to the standard error output instead.

#include <QString>

#include <exception>

// The log file of this program; empty while the data folder is not known.
QString ProgramLogFile();

// Appends "<UTC date and time> <Line>" as one line.
void WriteProgramLog(const QString& Line);

// For a caught exception: writes Text and the exception's message to the
// program log and returns the message-box text, Text + CR LF + the message.
QString TextWithCause(const QString& Text, const std::exception& E);
