#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// `tvk import --tellico|--gcstar|--imdb|--letterboxd FILE [--fill-empty]`:
// true when `args` (with --catalog already taken out) ask for one of these.
bool IsExchangeImport(const QStringList &args);
int RunExchangeImport(const QStringList &args, const QString &catalog, QByteArray &out,
                      QByteArray &err);

// `tvk export --tellico FILE | --gcstar FILE [--catalog PATH]`.
bool IsExchangeExport(const QStringList &args);
int RunExchangeExport(const QStringList &args, QByteArray &out, QByteArray &err);

// The usage lines of the two verbs, shared with their other forms.
extern const char kImportUsage[];
extern const char kExportUsage[];
