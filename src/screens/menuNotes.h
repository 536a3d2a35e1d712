// The menu's notes on the game's own canvas, in a browser: what EXIT does there, why 2P does not
// start on a phone, and that a game asked for before its pictures came is on its way.
#pragma once

enum class MenuNote { None, ExitStaysHere, TwoPlayersNeedKeys, GameComing };

// Shows the note from now on, in place of any other, for its own time; the coming game's sign
// lasts until it is ended.
void showMenuNote(MenuNote note);
// Takes the note away if it is the one shown.
void endMenuNote(MenuNote note);
// Over the menu while a note lasts: its line on a strip of paper, below EXIT.
void drawMenuNote();
// Releases the notes' lines at the end of the game.
void freeMenuNotes();
// Back to no note shown.
void resetMenuNotes();
