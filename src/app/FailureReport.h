#pragma once

#include "widgets/Dialogs.h"

#include <QString>

struct AppState;
struct Status;

// The one way a failed operation reaches the user. The text is, by what the
// Status holds:
// - a message number: that message of the table, with the detail on the line
//   under it (message 9 takes it in brackets after it: the codec's name);
//   a refused catalogue (message 20) names foreign objects, or gives
//   the engine's cause instead when it is not a damaged file;
// - no number: the pack's sentence for the engine's common causes with the
//   engine's text under it, any other text (the system's) as it stands.
QString FailureText(const AppState &state, const Status &status);

// Shows FailureText in the message box with the given buttons and icon;
// returns the answer (Dialogs::Answer).
int ReportFailure(const AppState &state, const Status &status,
                  int flags = Dialogs::vbOKOnly | Dialogs::vbCritical);
