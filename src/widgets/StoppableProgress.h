#pragma once

#include <QString>

#include <memory>

class QProgressDialog;
class QWidget;

// A window-modal progress dialog for a long run the user may stop: Esc and
// closing the dialog stop it as its Cancel button does (Qt's own Esc only hides
// it), its texts are plain text, and it shows 0.3 s after it is made even when
// the first step comes at once.
std::unique_ptr<QProgressDialog> MakeStoppableProgress(QWidget *parent, const QString &title,
                                                       const QString &label,
                                                       const QString &cancel, int maximum);

// Shows the step a run has reached (done of total), lets the window breathe,
// and tells whether the run goes on: false once the user stopped it.
bool StepProgress(QProgressDialog &progress, int done, int total);
