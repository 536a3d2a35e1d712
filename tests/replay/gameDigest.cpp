// The replay's fingerprints: the game's globals field by field, and the screen pixel by pixel.
#include "gameDigest.h"

#include "digestPlatform.h"

#include <algorithm>
#include <cstdio>

#include "media/assets.h"
#include "media/clips.h"
#include "media/volume.h"
#include "play/coin.h"
#include "play/collision.h"
#include "play/gameState.h"
#include "play/newGame.h"
#include "play/obstacles.h"
#include "play/player.h"
#include "play/playerSlots.h"
#include "play/runTimer.h"
#include "play/scrollingBackground.h"
#include "scores/highScoreFile.h"
#include "scores/highScoreTable.h"
#include "scores/settingsFile.h"
#include "screens/button.h"
#include "screens/buttonFocus.h"
#include "screens/controlsOverlay.h"
#include "screens/mainMenu.h"
#include "screens/nameEntryKeys.h"
#include "screens/pauseScreen.h"
#include "screens/soundKeys.h"
#include "system/pixelRow.h"
#include "system/platform.h"
#include "system/window.h"

namespace replay {

// Turns the game's state and its screen into 64-bit hashes, with a readable text of the state
// beside them to show which value differs. readState runs the rows of stateTable through one
// Digest, and readPlayState does the same with the shorter playRows, which hold just what the play
// of a game depends on. The add functions break a record down into numbers, flags and texts, and
// put ids or flags in place of pointers, whose values change from run to run. screenDigest works
// apart from these, on the pixels. The order and width of what is fed are part of the result:
// moving, adding or widening a field gives other digests for the same game.
static constexpr Uint64 kFnvPrime = 1099511628211ull;
static constexpr Uint8 kUnknown = 0xFF; // a picture or clip that is none of the game's own

// FNV-1a over the lowest bytes of value, low byte first whatever the machine's byte order: 0x0102
// in 2 bytes mixes 0x02, then 0x01.
void Digest::mix(Uint64 value, int bytes) {
    for (int i = 0; i < bytes; ++i) {
        hash_ = (hash_ ^ static_cast<Uint8>(value >> (8 * i))) * kFnvPrime;
    }
}

void Digest::say(const std::string& value) {
    // Without a string to write to, only the hash is kept; the text has no influence on it.
    if (values_ == nullptr) {
        return;
    }
    if (!values_->empty()) {
        values_->push_back(',');
    }
    values_->append(value);
}

// A text is one value: quoted, with the characters that would end it or the line written as %XX.
void Digest::text(const std::string& value) {
    // The length goes first so that neighbouring texts cannot run together: "ab" then "c" hashes
    // differently from "a" then "bc".
    mix(value.size(), 4);
    std::string shown = "\"";
    for (char c : value) {
        mix(static_cast<Uint8>(c), 1);
        // Space and = are escaped too, being the marks readPlayState joins its rows with. Bytes
        // from 0x80 up fail one of the two bounds whether char is signed or not, so they are
        // escaped on every platform.
        bool plain = c > ' ' && c != '"' && c != '%' && c != ',' && c != '=' && c < 0x7F;
        char escaped[4];
        // Four chars hold the percent sign, two digits and the closing zero. Without the unsigned
        // cast a negative char would widen to more digits than fit. "A B" is shown as "A%20B",
        // while the hash took the raw bytes.
        std::snprintf(escaped, sizeof escaped, "%%%02X", static_cast<unsigned char>(c));
        shown += plain ? std::string(1, c) : std::string(escaped);
    }
    say(shown + "\"");
}

// Sixteen bits for each number, as in SDL 1.2's rectangle; SDL 2's has wider fields, and feeding
// those whole would give a browser another digest.
void Digest::rect(const SDL_Rect& rect) {
    i16(rect.x);
    i16(rect.y);
    u16(rect.w);
    u16(rect.h);
}

// A picture by its place among the asset catalogue's pictures: 0 for none.
static Uint8 pictureId(const SDL_Surface* picture) {
    if (picture == nullptr) {
        return 0;
    }
    const std::vector<SDL_Surface*> pictures = cataloguePictures();
    for (std::size_t i = 0; i < pictures.size(); ++i) {
        if (pictures[i] == picture) {
            // Found by address, not by pixels: the picture at index 2 gets id 3. The ids stay
            // distinct from kUnknown while the catalogue holds fewer than 255 pictures, and
            // reordering it changes them.
            return static_cast<Uint8>(i + 1);
        }
    }
    return kUnknown;
}

// A clip by its table (1 to 4; 0 for none) and its index there.
static void clipId(Digest& digest, const SDL_Rect* clip) {
    // A table's number is its place in this list, so a new table belongs at the end, and the
    // loop's bound of 4 has to grow with it.
    const struct {
        const SDL_Rect* first;
        int count;
    } tables[] = {{playerClips, kPlayerClipCount},
                  {buttonClips, kButtonClipCount},
                  {obstacleClips, kObstacleKinds},
                  {coinClips, kCoinFrames}};
    // No clip feeds a single 0, a known clip two bytes, and a pointer outside all the tables the
    // single byte kUnknown.
    if (clip == nullptr) {
        digest.byte(0);
        return;
    }
    for (Uint8 table = 0; table < 4; ++table) {
        // The end is exclusive: a pointer to playerClips[2] feeds 1 and 2, one just past the last
        // clip belongs to no table.
        if (clip >= tables[table].first && clip < tables[table].first + tables[table].count) {
            digest.byte(static_cast<Uint8>(table + 1));
            digest.byte(static_cast<Uint8>(clip - tables[table].first));
            return;
        }
    }
    digest.byte(kUnknown);
}

// Also serves the coin, the obstacles and the sprite part of a player, so a field added here
// changes all of their rows.
static void addSprite(Digest& digest, const Sprite& sprite) {
    digest.rect(sprite.box);
    digest.byte(pictureId(sprite.picture));
    clipId(digest, sprite.clip);
    digest.i32(sprite.xVel);
    digest.i32(sprite.yVel);
    digest.i32(sprite.frame);
    digest.i32(sprite.frameCount);
    digest.flag(sprite.animated);
}

static void addPlayer(Digest& digest, const Player& player) {
    addSprite(digest, player);
    digest.i32(player.hearts);
    digest.flag(player.immune);
    digest.flag(player.falling);
    digest.flag(player.keys.up);
    digest.flag(player.keys.down);
    digest.flag(player.keys.left);
    digest.flag(player.keys.right);
}

static void addTimer(Digest& digest, const RunTimer& timer) {
    digest.i32(timer.startTicks);
    digest.i32(timer.pausedTicks);
    digest.flag(timer.paused);
    digest.flag(timer.started);
    digest.i32(timer.score);
    digest.i32(timer.bonus);
    // Whether the score has been rendered is state; the rendered picture itself is left to the
    // screen digest.
    digest.flag(timer.scoreSurface != nullptr);
}

// The label counts twice: as rendered or not, and by its text, so a button whose wording changed
// is told apart even when both have a picture.
static void addButton(Digest& digest, const Button& button) {
    digest.rect(button.box);
    clipId(digest, button.clip);
    clipId(digest, button.hoverClip);
    digest.flag(button.label != nullptr);
    digest.byte(button.clicked);
    digest.i32(button.hovered);
    digest.text(button.labelText);
}

// Only the fields the game reads: the rest of the record is whatever the library left there.
static void addEvent(Digest& digest, const SDL_Event& event) {
    digest.byte(classicEventType(event.type));
    // Switches on the raw type, because the case labels are this build's own numbers; only what is
    // fed is translated to the classic ones.
    switch (event.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        digest.u32(classicKey(event.key.keysym.sym));
        digest.u16(event.key.keysym.unicode);
        break;
    case SDL_MOUSEMOTION:
        digest.u16(event.motion.x);
        digest.u16(event.motion.y);
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        digest.byte(event.button.button);
        digest.u16(event.button.x);
        digest.u16(event.button.y);
        break;
    // Other events, SDL_QUIT among them, count by their type alone.
    default:
        break;
    }
}

// The loop's last event is not fed here; it has a row of its own in stateTable.
static void addMainLoopState(Digest& digest, const MainLoopState& loop) {
    digest.flag(loop.display.windowed);
    digest.flag(loop.display.videoOk);
    digest.flag(loop.quitRequested);
    digest.u32(loop.frameStart);
    digest.text(loop.nameField.text);
    digest.flag(loop.nameField.textSurface != nullptr);
}

static void addObstacles(Digest& digest) {
    // The count goes first, so an added or removed obstacle shows even before its fields are
    // compared.
    digest.u32(static_cast<Uint32>(obstacles.size()));
    for (const Sprite& obstacle : obstacles) {
        addSprite(digest, obstacle);
    }
}

// The faded look of the characters, the hearts and the pause sky lives in their pictures.
static void addPictureAlphas(Digest& digest) {
    for (const SDL_Surface* picture :
         {player1Picture, player2Picture, heartPicture, pauseBackground}) {
        // Set beforehand, so the byte fed below has a defined value even if surfaceAlpha gives
        // none.
        Uint8 alpha = 0;
        digest.flag(surfaceAlpha(picture, &alpha));
        digest.byte(alpha);
    }
}

static void addTable(Digest& digest, const HighScoreTable& table) {
    // Rows are fed in the table's own order, so two tables with the same entries in another order
    // differ. The rendered name and score count only as present or not.
    digest.u32(static_cast<Uint32>(table.size()));
    for (const HighScoreEntry& entry : table) {
        digest.text(entry.name);
        digest.i32(entry.score);
        digest.flag(entry.nameSurface != nullptr);
        digest.flag(entry.scoreSurface != nullptr);
    }
}

static void addPlayers(Digest& digest) {
    // Takes all the slots, also one that is not in the current game; playRows is the place that
    // leaves those out.
    for (const PlayerSlot& slot : playerSlots) {
        addPlayer(digest, slot.player);
    }
}

static void addTimers(Digest& digest) {
    for (const PlayerSlot& slot : playerSlots) {
        addTimer(digest, slot.timer);
    }
}

static void addHitTimes(Digest& digest) {
    for (const PlayerSlot& slot : playerSlots) {
        digest.i32(slot.hitTime);
    }
}

static void addButtons(Digest& digest) {
    // The fixed order of this list is the order in the digest; the buttons carry no name there, so
    // swapping two of them changes the result.
    for (const Button* button :
         {&startButton, &exitButton, &onePlayerButton, &twoPlayerButton, &backButton}) {
        addButton(digest, *button);
    }
}

static void addPointer(Digest& digest) {
    digest.flag(pointer.known);
    digest.i32(pointer.x);
    digest.i32(pointer.y);
}

static void addPauseLook(Digest& digest) {
    const PauseLook look = pauseLook();
    digest.i32(look.fadeFrame);
    digest.flag(look.wholePictureDue);
    digest.flag(look.highlightShown);
    // Only whether a paused scene is kept, not its pixels.
    digest.flag(pausedScene != nullptr);
}

// The ignored keys by their classic numbers, in that order, so every platform lists them alike.
static void addNameEntryGuard(Digest& digest) {
    const NameEntryGuard guard = nameEntryGuard();
    digest.u32(guard.openedAt);
    std::vector<Uint32> ignored;
    for (std::size_t key = 0; key < guard.ignoredKeys.size(); ++key) {
        if (guard.ignoredKeys[key]) {
            ignored.push_back(classicKey(static_cast<Sint32>(key)));
        }
    }
    // Sorted after the translation, since the order of this build's key numbers need not be that
    // of the classic ones.
    std::sort(ignored.begin(), ignored.end());
    digest.u32(static_cast<Uint32>(ignored.size()));
    for (Uint32 key : ignored) {
        digest.u32(key);
    }
}

// The keys' highlight: where it stands and whether it shows; the set it counts in follows from the
// buttons and the game state.
static void addKeys(Digest& digest) {
    digest.i32(buttonFocus.index);
    digest.flag(buttonFocus.shown);
    digest.flag(controlsShown);
}

static void addSound(Digest& digest) {
    digest.flag(soundLevel.muted);
    digest.i32(soundLevel.step);
    const SoundNotice notice = soundNotice();
    digest.i32(notice.shown);
    digest.u32(notice.since);
}

static void addTableFile(Digest& digest) {
    digest.flag(highScoreFileState.refused);
    // The complaint goes in word for word, so rewording a message changes the digest of a pass in
    // which it was given.
    digest.text(highScoreFileState.lastComplaint);
}

static void addSettingsFile(Digest& digest) {
    digest.flag(settingsFileState.refused);
    digest.flag(settingsFileState.toldNotSaved);
}

// A row that reads one global with a feed that needs no pass.
template <void (*add)(Digest&)> static void global(Digest& digest, const PassContext&) {
    add(digest);
}
// Feeds one field of a global record. The record is bound at compile time, so it must be an object
// with static storage; the cast gives enums, flags and ints the same 32-bit form.
template <auto& record, auto member> static void number(Digest& digest, const PassContext&) {
    digest.i32(static_cast<Sint32>(record.*member));
}
template <HighScoreTable& table> static void scores(Digest& digest, const PassContext&) {
    addTable(digest, table);
}

// The first rows are the digest as it stood before the table (and feed the same bytes); the
// rows after highScores were added with it.
const std::vector<StateField>& stateTable() {
    // Built at the first call and kept. A row holds its name, the state it covers as names parted
    // by spaces, and its feed; the middle text is empty where there is no such name to give, as
    // for what comes from the pass. Add new rows at the end: one put in between would change the
    // running hash for all that follow.
    static const std::vector<StateField> table = {
        {"gameState", "screenState", number<screenState, &ScreenState::gameState>},
        {"shell", "",
         [](Digest& digest, const PassContext& pass) { addMainLoopState(digest, pass.loop); }},
        {"event", "",
         [](Digest& digest, const PassContext& pass) { addEvent(digest, pass.loop.event); }},
        {"diceRolls", "",
         [](Digest& digest, const PassContext& pass) { digest.i32(pass.diceRolls); }},
        {"players", "characters", global<addPlayers>},
        {"timers", "runTimers", global<addTimers>},
        {"hitTimes", "hitTimes", global<addHitTimes>},
        {"obstacles", "obstacleField", global<addObstacles>},
        {"coin", "coin", [](Digest& digest, const PassContext&) { addSprite(digest, coin); }},
        {"spriteCount", "liveSprites", number<liveSprites, &LiveSprites::spriteCount>},
        {"maxSprites", "obstacleField", number<obstacleField, &ObstacleField::maxSprites>},
        {"difficultyInterval", "obstacleField",
         number<obstacleField, &ObstacleField::difficultyInterval>},
        {"speedLevel", "obstacleField", number<obstacleField, &ObstacleField::speedLevel>},
        {"buttons", "menuState pauseState", global<addButtons>},
        {"leftPressState", "mouseState", number<mouseState, &MouseState::leftPressState>},
        {"decorationsOn", "menuState", number<menuState, &MenuState::decorationsOn>},
        {"backgroundX", "skyScroll", number<skyScroll, &SkyScroll::backgroundX>},
        {"pictureAlphas", "", global<addPictureAlphas>},
        {"highScores", "highScores", scores<highScores>},
        {"playersInGame", "gameMode", number<gameMode, &GameMode::playersInGame>},
        {"pointer", "mouseState", global<addPointer>},
        {"pause", "pauseState", global<addPauseLook>},
        {"nameEntryGuard", "entryGuard", global<addNameEntryGuard>},
        {"unsavedScores", "unsavedScores", scores<unsavedScores>},
        {"tableFile", "highScoreFileState", global<addTableFile>},
        {"settingsFile", "settingsFileState", global<addSettingsFile>},
        {"keys", "buttonFocus controlsOverlay", global<addKeys>},
        {"sound", "soundVolume noticeState", global<addSound>},
    };
    return table;
}

const std::vector<NotState>& notState() {
    // The counterpart of stateTable: names parted by spaces, as in its rows, each group with the
    // reason it stays out of the digest. State that starts to influence a replay belongs in a row
    // there instead.
    static const std::vector<NotState> names = {
        {"screen", "the screen digest reads its pixels"},
        {"randomSource seedSource dice",
         "the dice and their seeds: the replay rolls its own and counts them (diceRolls)"},
        {"tickSource delaySink", "the clock's hooks: the replay's clock stands in for them"},
        {"passTime", "the time held through a pass: the shell's frameStart (row shell), let go "
                     "at the pass's end"},
        {"recorder",
         "the recording of the game in play and of the last one: what play read, not what it "
         "is; the recorded games' own tests hold their play to it pass by pass"},
        {"lockCall", "the table lock's hook: a test stands in for it"},
        {"run", "the run as a browser's frames see it; the replay keeps its own loop (loop)"},
        {"programName", "the program's name as the command line's reader is given it"},
        {"direct sdl2", "the window SDL 2 draws into on sdl12-compat, and SDL 2 itself: the "
                        "machine's; the screen digest shows what they show"},
        {"sdl2Found sdl2Calls", "SDL 2's joystick calls under sdl12-compat: the machine's"},
        {"noted", "the pictures' opaque runs, noted once as they load: media"},
        {"lateSound", "whether a browser's mixer has opened at the player's first key: on the "
                      "desktop, and on the replay's page, it is open from the start"},
        {"options", "the command line, read once before start-up; the replay gives none"},
        {"more", "the settings file's hooks for the keys, set once at start-up"},
        {"keyChoices controlsScreen",
         "the players' keys and pads as set, and the Controls screen: the replay plays with the "
         "defaults and never opens that screen"},
        {"soundDevice",
         "whether the command line asked for no sound at all: the replay gives none"},
        {"dataFolder", "where the game's files are read from, a setting the tests give: the same "
                       "pictures wherever they lie"},
        {"latePictures", "whether a browser's late picture failed: on the desktop every picture "
                         "loads at start-up"},
        {"menuHint modeChoiceHint typeNameHint pressEnterHint pauseHint highScoresHint "
         "controlsTitle controlLines notices",
         "the hints of the keys and the sound's notices, rendered once at start-up: media"},
        {"pads padCount padsOpened padsSeen padPresence marks notice padNotice",
         "the gamepads, their devices and the notice naming one found: the replay plays without "
         "one, and its digests stay those of the keyboard"},
        {"padControl",
         "what the gamepads did on the screens, and when the menu last looked for one: nothing "
         "without a pad"},
        {"noteLines noteShown",
         "the menu's notes: only a browser's game page shows them (EXIT there, 2P on a phone, a "
         "game asked for before its pictures came); at rest on the desktop and on the replay's "
         "page"},
    };
    return names;
}

const std::vector<std::string>& mediaHeaders() {
    static const std::vector<std::string> headers = {"media/assets.h", "media/captions.h",
                                                     "media/clips.h", "media/collisionMask.h"};
    return headers;
}

StateReading readState(const PassContext& pass) {
    StateReading reading{0, {}};
    // One Digest runs through all the rows, so the hash covers the whole state, while the texts
    // are split by row.
    Digest digest;
    for (const StateField& field : stateTable()) {
        std::string values;
        // Must come before the feed: the string of the row before is already gone, and the digest
        // would still be writing to it.
        digest.writeValuesTo(&values);
        field.feed(digest, pass);
        // One text for each row, in the table's order, so values[i] belongs to stateTable()[i].
        reading.values.push_back(values);
    }
    reading.digest = digest.value();
    return reading;
}

// A running timer's frozen time is whatever its last pause left, read by nobody until the next
// pause sets it: it counts only while the timer stands paused.
static void addPlayedTimer(Digest& digest, const RunTimer& timer) {
    digest.i32(timer.startTicks);
    // With 500 left from an earlier pause, a running timer feeds 0 and a paused one 500. The
    // score's rendered picture is left out as well, since play does not depend on it.
    digest.i32(timer.paused ? timer.pausedTicks : 0);
    digest.flag(timer.paused);
    digest.flag(timer.started);
    digest.i32(timer.score);
    digest.i32(timer.bonus);
}

// Only the players in the game: a one-player game leaves player 2 as the game before did.
static const std::vector<std::pair<const char*, void (*)(Digest&)>>& playRows() {
    static const std::vector<std::pair<const char*, void (*)(Digest&)>> rows = {
        {"players",
         [](Digest& digest) {
             // playerCount() is asked at each reading, not when the rows are built, so the same
             // rows serve one-player and two-player games.
             for (int i = 0; i < playerCount(); ++i) {
                 addPlayer(digest, playerSlots[i].player);
             }
         }},
        {"timers",
         [](Digest& digest) {
             for (int i = 0; i < playerCount(); ++i) {
                 addPlayedTimer(digest, playerSlots[i].timer);
             }
         }},
        {"hitTimes",
         [](Digest& digest) {
             for (int i = 0; i < playerCount(); ++i) {
                 digest.i32(playerSlots[i].hitTime);
             }
         }},
        {"obstacles", addObstacles},
        {"coin", [](Digest& digest) { addSprite(digest, coin); }},
        {"field",
         [](Digest& digest) {
             digest.i32(spriteCount);
             digest.i32(maxSprites);
             digest.i32(difficultyInterval);
             digest.i32(speedLevel);
             // Keeps a one-player and a two-player game apart by the number itself, besides the
             // fields the second player adds.
             digest.i32(playersInGame);
         }},
    };
    return rows;
}

// Needs no PassContext, because its rows read only globals; it can be called wherever the game's
// state is at hand.
PlayReading readPlayState() {
    Digest digest;
    PlayReading reading{0, ""};
    for (const auto& [name, feed] : playRows()) {
        std::string values;
        // Set anew for each row, as in readState, since the string lives for one turn of the loop.
        digest.writeValuesTo(&values);
        feed(digest);
        // Gives one line such as "players=1,2 timers=3", with no space before the first row.
        reading.values += std::string(reading.values.empty() ? "" : " ") + name + "=" + values;
    }
    reading.digest = digest.value();
    return reading;
}

// Two pixels a step, 64 bits at a time: a step is a bijection of the hash for each pair of
// pixels, so a change of any one pixel always changes the digest.
static Uint64 mixRow(Uint64 hash, const Uint32* row, int width, Uint32 colour) {
    int x = 0;
    // Stops while a whole pair is left: a width of 5 takes pixels 0 and 1, then 2 and 3, and
    // leaves pixel 4 to the step below.
    for (; x + 1 < width; x += 2) {
        // The mask drops the bits that carry no colour, which may differ between two equal
        // pictures. The right pixel is widened before the shift, as shifting a 32-bit value by 32
        // is undefined.
        Uint64 pair = (row[x] & colour) | static_cast<Uint64>(row[x + 1] & colour) << 32;
        hash = (hash ^ pair) * kFnvPrime;
    }
    if (x < width) {
        hash = (hash ^ (row[x] & colour)) * kFnvPrime;
    }
    return hash;
}

Uint64 screenDigest() {
    Digest size;
    // The size starts the hash, so the same run of pixels laid out in another width and height
    // gives another digest.
    size.u16(static_cast<Uint16>(screen->w));
    size.u16(static_cast<Uint16>(screen->h));
    Uint64 hash = size.value();
    // Taken from the surface itself, so the mask follows whatever pixel layout the screen was
    // opened with. The rows are read as 32-bit pixels, so a screen of another depth would not fit
    // mixRow.
    const Uint32 colour = screen->format->Rmask | screen->format->Gmask | screen->format->Bmask;
    // A surface may give valid pixels only while it is locked, so all rows are read between this
    // call and the unlock.
    SDL_LockSurface(screen);
    for (int y = 0; y < screen->h; ++y) {
        // Each row starts from the hash of the rows above it, so two swapped rows change the
        // result.
        hash = mixRow(hash, pixelRow(screen, y), screen->w, colour);
    }
    SDL_UnlockSurface(screen);
    return hash;
}

} // namespace replay
