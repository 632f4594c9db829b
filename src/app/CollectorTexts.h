#pragma once

#include <QString>

// What the drag-and-drop collector hands to the film editor. An empty text
// leaves its editor field as it was.
struct CollectorTexts
{
    QString title;
    QString genre;
    QString country;
    QString year;
    QString author;
    QString role;
    QString annotation;
};
