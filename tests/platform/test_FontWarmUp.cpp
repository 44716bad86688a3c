// The fonts made known beside the start: ready once waited for, and a start that ends before
// its application object leaves no thread waiting for it.
#include "platform/ui/FontWarmUp.h"

#include <QFontDatabase>
#include <QFontInfo>

#include <gtest/gtest.h>

TEST(FontWarmUp, TheFontsAreKnownAfterTheWaitAndTheFirstWindowFindsTheSameOnes)
{
    platform::FontWarmUp fonts;
    fonts.applicationReady();
    fonts.wait();
    fonts.wait(); // a second wait returns at once
    const QStringList families = QFontDatabase::families();
    ASSERT_FALSE(families.isEmpty());
    // What the window then asks for is matched as without the warm-up.
    const QFontInfo arial(QFont(QStringLiteral("Arial")));
    EXPECT_TRUE(families.contains(arial.family())) << arial.family().toStdString();
}

TEST(FontWarmUp, AStartThatEndsBeforeItsApplicationObjectEndsTheThreadUnused)
{
    // The destructor must not wait for an application object that will never come.
    for (int i = 0; i < 3; ++i) {
        platform::FontWarmUp fonts;
    }
    SUCCEED();
}
