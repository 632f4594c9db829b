#pragma once

class QWidget;
struct AppState;

// Gives every input box of the pages the accessible name of its label (the
// label's text as the pack in force has it), so a screen reader does not
// announce each by the frame it sits in. Boxes without a label of their own
// take a text of the pack. Runs again whenever a pack is applied.
void NameInputsByLabels(QWidget &window, const AppState &state);

// The same for a window whose labels name their boxes as buddies: each box
// takes its label's text.
void NameInputsByBuddies(QWidget &window);
