// The name field: which keys type, the eleven-character limit, Backspace and the rendering.
#include <gtest/gtest.h>
#include <string>

#include "play/gameState.h"
#include "screens/textInput.h"
#include "testSupport.h"

using testing_support::setKeyEvent;

namespace {

// Each test gets a fresh TextInput and feeds it key events directly: press fills the shared event
// and passes it to handleInput, with no event queue or main loop between. The field is created
// after the base SetUp and destroyed before the base TearDown, so it lives wholly inside the
// headless environment.
class ScreensTextInputTest : public testing_support::HeadlessTest {
  protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        field.create();
    }
    void TearDown() override {
        field.destroy();
        HeadlessTest::TearDown();
    }
    void press(SDLKey sym, Uint16 unicode) {
        setKeyEvent(SDL_KEYDOWN, sym, unicode);
        field.handleInput(event);
    }
    // Uses each character as both key symbol and translated character. For capitals this differs
    // from a real keyboard, which reports SDLK_a with 'A'; the case table below covers that
    // pairing.
    void type(const std::string& letters) {
        for (char c : letters) {
            press(static_cast<SDLKey>(c), static_cast<Uint16>(c));
        }
    }
    void backspace() { press(SDLK_BACKSPACE, '\b'); }

    TextInput field{};
};

} // namespace

TEST_F(ScreensTextInputTest, TwelveLettersKeepElevenAndBackspaceMakesRoomAgain) {
    // L is the twelfth letter and is dropped. Backspace then removes K, leaving ten, so Z fits as
    // the eleventh.
    type("ABCDEFGHIJKL");
    EXPECT_EQ(field.text, "ABCDEFGHIJK");
    backspace();
    EXPECT_EQ(field.text, "ABCDEFGHIJ");
    type("Z");
    EXPECT_EQ(field.text, "ABCDEFGHIJZ");
    EXPECT_NE(field.textSurface, nullptr);
}

TEST_F(ScreensTextInputTest, OnlySpacesDigitsAndLettersAreTyped) {
    struct Case {
        Uint8 type;
        SDLKey sym;
        Uint16 unicode;
        const char* typed;
    };
    // Symbol and character vary separately to show that the character decides what is typed:
    // SDLK_a gives "a" or "A". In the last case 'a' + 256 is 353, whose low byte is 97, 'a' again.
    const Case cases[] = {
        {SDL_KEYDOWN, SDLK_SPACE, ' ', " "},  {SDL_KEYDOWN, SDLK_0, '0', "0"},
        {SDL_KEYDOWN, SDLK_9, '9', "9"},      {SDL_KEYDOWN, SDLK_a, 'a', "a"},
        {SDL_KEYDOWN, SDLK_z, 'z', "z"},      {SDL_KEYDOWN, SDLK_a, 'A', "A"}, // Shift held
        {SDL_KEYDOWN, SDLK_z, 'Z', "Z"},      {SDL_KEYDOWN, SDLK_HASH, '#', ""},
        {SDL_KEYDOWN, SDLK_MINUS, '-', ""},   {SDL_KEYDOWN, SDLK_WORLD_73, 0xE9, ""}, // é
        {SDL_KEYDOWN, SDLK_UP, 0, ""},        {SDL_KEYDOWN, SDLK_F1, 0, ""},
        {SDL_KEYDOWN, SDLK_RETURN, '\r', ""}, {SDL_KEYUP, SDLK_a, 'a', ""},
        {SDL_KEYDOWN, SDLK_a, 'a' + 256, ""}, // no 8-bit truncation into a letter
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "sym " << c.sym << ", character " << c.unicode);
        // Emptied first, so that the text compared below is this case's alone.
        field.setText("");
        setKeyEvent(c.type, c.sym, c.unicode);
        field.handleInput(event);
        EXPECT_EQ(field.text, c.typed);
        EXPECT_EQ(field.textSurface != nullptr, c.typed[0] != '\0');
    }
}

TEST_F(ScreensTextInputTest, AnEmptyFieldHasNoRendering) {
    // Backspace on an empty field must be harmless.
    backspace();
    EXPECT_EQ(field.text, "");
    EXPECT_EQ(field.textSurface, nullptr);
    type("AB");
    backspace();
    backspace();
    EXPECT_EQ(field.textSurface, nullptr) << "nothing is drawn at row 320 any more";
    type("C");
    EXPECT_NE(field.textSurface, nullptr);
}

// The test holds a reference of its own on the first rendering: a second rendering would free
// only the field's, so it could never be given the first one's address again.
TEST_F(ScreensTextInputTest, TheRenderingIsRenewedOnlyWhenTheTextChanges) {
    type("AB");
    SDL_Surface* rendering = field.textSurface;
    ASSERT_NE(rendering, nullptr);
    ++rendering->refcount;
    press(SDLK_UP, 0);
    EXPECT_EQ(field.textSurface, rendering) << "a key that types nothing renders again";
    field.setText("AB");
    EXPECT_EQ(field.textSurface, rendering) << "the same text renders again";
    type("C");
    EXPECT_NE(field.textSurface, rendering) << "a new letter keeps the old rendering";
    // Gives back the test's own reference, only after the last comparison with this pointer.
    SDL_FreeSurface(rendering);
    field.setText("");
    EXPECT_EQ(field.text, "");
    EXPECT_EQ(field.textSurface, nullptr);
}

TEST_F(ScreensTextInputTest, TheFieldTurnsKeyTranslationOnForItsLifetime) {
    // An argument of -1 asks for the translation state without changing it. With translation off,
    // SDL key events carry no character to type.
    EXPECT_EQ(SDL_EnableUNICODE(-1), 1);
    type("AB");
    field.destroy();
    EXPECT_EQ(SDL_EnableUNICODE(-1), 0);
    EXPECT_EQ(field.textSurface, nullptr);
    field.create(); // for TearDown
}
