#pragma once

// Installs one handler for SIGTERM, SIGQUIT, SIGINT, SIGHUP and SIGABRT.
// The handler only records the signal and restores the default action of
// all five, so a second one ends the process; the frame loop acts on the
// recorded signal on the main thread.
void ofInstallSignalHandlers();

// The recorded signal, 0 when none; taking it clears the record.
int ofTakePendingSignal();
