// The catalogue is the one list of the game's pictures and sounds: every handle media/assets.h
// declares has its row, so a new picture or sound left out of the table fails here.
#include <fstream>
#include <gtest/gtest.h>
#include <regex>
#include <string>

#include "media/assets.h"

TEST(Catalogue, HasOneRowForEveryHandleTheAssetsHeaderDeclares) {
    std::ifstream header(NUBELORA_SOURCE_DIR "/src/media/assets.h");
    ASSERT_TRUE(header) << "cannot read media/assets.h";
    const std::regex handle(R"(^extern (SDL_Surface|Mix_Music|Mix_Chunk|TTF_Font)\* (\w+);)");
    std::size_t handles = 0;
    for (std::string line; std::getline(header, line);) {
        handles += std::regex_search(line, handle) ? 1 : 0;
    }
    EXPECT_GT(handles, 0u);
    EXPECT_EQ(handles, catalogueRows()) << "a handle of media/assets.h without its catalogue row";
}
