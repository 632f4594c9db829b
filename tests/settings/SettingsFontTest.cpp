#include "settings/SettingsFont.h"
#include "settings/Settings.h"

#include <QFont>
#include <gtest/gtest.h>

namespace
{

// What the settings keep of a font (family, points, bold, italic) goes to
// the window's QFont and back unchanged; a font never set leaves the
// application's own family and size in place.
TEST(SettingsFont, TheKeptValuesGoToAQFontAndBack)
{
    struct Case
    {
        const char *family;
        double points;
        bool bold;
        bool italic;
    };
    const Case cases[] = {
        {"DejaVu Sans", 12, false, false},
        {"DejaVu Serif", 9.5, true, false},
        {"DejaVu Sans Mono", 20, false, true},
        {"DejaVu Sans", 8, true, true},
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.family);
        SettingsFont kept;
        kept.setFamily(QString::fromLatin1(c.family));
        kept.setPointSizeF(c.points);
        kept.setBold(c.bold);
        kept.setItalic(c.italic);
        const QFont font = kept;
        EXPECT_EQ(font.family(), QString::fromLatin1(c.family));
        EXPECT_EQ(font.pointSizeF(), c.points);
        EXPECT_EQ(font.bold(), c.bold);
        EXPECT_EQ(font.italic(), c.italic);
        EXPECT_EQ(FontDescription(kept), FontDescription(font));
        SettingsFont back;
        back = font;
        EXPECT_EQ(back.family(), kept.family());
        EXPECT_EQ(back.pointSizeF(), kept.pointSizeF());
        EXPECT_EQ(back.bold(), kept.bold());
        EXPECT_EQ(back.italic(), kept.italic());
    }
    const QFont unset = SettingsFont();
    EXPECT_EQ(unset.family(), QFont().family());
    EXPECT_EQ(unset.pointSizeF(), QFont().pointSizeF());
    EXPECT_FALSE(unset.bold());
    EXPECT_FALSE(unset.italic());
}

} // namespace
