// Answers of the handset-type correction dialog that last beyond one log.
#pragma once

// The handset type chosen in the dialog (7 once it opened).
extern int g_fixFacType;
extern int g_fixKeepForLog;
extern int g_fixKeepForAll;
// Whether the dialog may be shown for the current log.
extern int g_fixAsk;

// Back to asking for every unknown handset type.
void ResetHandsetTypeFix();
