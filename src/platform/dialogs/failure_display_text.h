#pragma once

#include <QString>

// The failure box's message as the screen shows it: the part between the first and the last
// apostrophe (the text the player gave) inside a first-strong isolate, so that its direction
// marks and right-to-left letters stay between the apostrophes, and its line breaks as line
// separators, so that the message stays one paragraph whose breaks are still breaks.
QString FailureDisplayText(const QString& message);
