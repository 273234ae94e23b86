#pragma once
// The award windows meet the program: the open log's connection and its
// logs, and the award database of the data folder. Called once at start-up,
// main thread.

void RegisterAwardWindows();
