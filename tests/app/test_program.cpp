// The program's wiring as start-up sees it: the board screens it installs.
#include "app/program.h"
#include "boards/forms.h"
#include "startup/boardscreens.h"
#include "support/app.h"
#include "support/platform_doubles.h"

#include <gtest/gtest.h>

namespace {

TEST(VariantTable, TheSelectorAndThePowerCommandsGetTheirBoardsFromTheTable)
{
    support::application();
    // The start-up tests stand in for the boards with the code table written
    // out as data: the wiring must hand start-up exactly that.
    const support::RecordingScreens expected;
    const auto screens = app::makeBoardScreens(boards::forms());
    const auto& codes = screens->codes();
    ASSERT_EQ(codes.size(), expected.codes().size());
    for (std::size_t i = 0; i < codes.size(); ++i) {
        const startup::BoardCode& want = expected.codes()[i];
        SCOPED_TRACE(want.form);
        EXPECT_EQ(codes[i].code, want.code);
        EXPECT_EQ(codes[i].form, want.form);
        EXPECT_EQ(codes[i].width, want.width);
        EXPECT_EQ(codes[i].height, want.height);
    }
    EXPECT_EQ(screens->pointerClipForms(), expected.pointerClipForms());
}

} // namespace
