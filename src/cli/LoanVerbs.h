#pragma once

#include <QByteArray>
#include <QStringList>

// `tvk loans [--catalog PATH] [--overdue] [--history] [--json]`: the loans of
// the catalogue (open ones, or every one with --history), as lines or as one
// JSON array. `tvk lend [--catalog PATH] (--film KEY... | --disc N) --to NAME
// [--due YYYY-MM-DD] [--note TEXT]` and `tvk return [--catalog PATH] (--film
// KEY... | --disc N)`: one transaction each. 0 done, 1 refused (a film out
// already or not out, a due date before today, the catalogue cannot be
// written), 2 wrong arguments.
int RunLoans(const QStringList &args, QByteArray &out, QByteArray &err);
int RunLend(const QStringList &args, QByteArray &out, QByteArray &err);
int RunReturn(const QStringList &args, QByteArray &out, QByteArray &err);

int RunLoansVerb(int argc, char **argv);
int RunLendVerb(int argc, char **argv);
int RunReturnVerb(int argc, char **argv);
