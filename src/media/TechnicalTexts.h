#pragma once

#include <QString>
#include <QtGlobal>

class clsAVIInfo;

// The technical texts of a film as the editor stores them, made from a
// reader's values. No window involved.
struct TechnicalTexts
{
    QString m_sTime;        // FormatTime of the length: 01:32:05
    QString m_sTimeMS;      // the length in whole seconds: 5525
    QString m_sFPS;         // frame rate to 3 decimals: 25, 23.976
    QString m_sFileLen;     // file size in KiB, rounded down: 716800
    QString m_sAudioFormat; // AllAudio; empty without audio
    QString g_sVideo;       // XVID - XviD open source MPEG-4 (XVID)
    QString m_sResolution;  // 640 x 272
};

QString TimeText(const clsAVIInfo &reader);
QString TimeMSText(const clsAVIInfo &reader);
// Rounded to 3 decimals (halves to even), shortest text, with `separator`.
QString FPSText(double rate, const QString &separator);
// The same with the system's decimal separator.
QString FPSText(const clsAVIInfo &reader);
QString FileLenText(qint64 bytes);
QString AudioFormatText(const clsAVIInfo &reader);
QString VideoText(const clsAVIInfo &reader);
// The Resolution column's width, and the largest frame side a text shows.
constexpr int kResolutionColumnWidth = 20;
constexpr qint64 kLargestFrameSide = 65535;
// "640 x 272"; sides too long for the column become "?".
QString ResolutionText(qint64 width, qint64 height);
QString ResolutionText(const clsAVIInfo &reader);

TechnicalTexts MakeTechnicalTexts(const clsAVIInfo &reader);
