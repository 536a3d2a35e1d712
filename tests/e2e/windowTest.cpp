// The real game in a real X window: it opens, shows its menu, and leaves cleanly on SIGTERM.
#include <gtest/gtest.h>

#include "testSupport.h"
#include "xSession.h"

using testing_support::ScratchGameDir;
using testing_support::XGame;

TEST(Window, OpensWithTheMenuAndEndsCleanlyOnSigterm) {
    ScratchGameDir dir;
    XGame game(dir.root);
    ASSERT_TRUE(game.started());
    game.waitMs(500);
    SDL_Surface* menu = game.capture(dir.root + "/menu.png");
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->w, 640);
    EXPECT_EQ(menu->h, 480);
    SDL_FreeSurface(menu);
    EXPECT_EQ(game.terminate(), 0);
    EXPECT_EQ(dir.read("high_score.txt"), "") << "the table is written on the way out";
}
