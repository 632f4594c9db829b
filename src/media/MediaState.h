#pragma once

#include <QString>

// State of the film open on the Editor or New page.
struct MediaState
{
    bool g_bWinNT = false;
    bool g_bMovieOpen = false;
    QString g_sVideo;
};
