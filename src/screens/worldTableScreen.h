// The world view of the high-score screen: "This machine" and "World" side by side at its top,
// the world table's best rows in this machine's place when World is chosen, the choice to send
// scores there or not, and the one line the world table's last answer left for the player. Only
// a game that talks to a world table shows any of it.
#pragma once

#include <SDL.h>

// On the high-score screen: Left and Right (a pad's d-pad too), W, and a click or tap on a label
// switch the views; in the world view O, or a click on its line, says whether scores are sent.
// True when the event was the view's, and the table must not take it too.
bool takeWorldTableEvent(const SDL_Event& event);
// Draws the world view in the table's place and returns true when it is chosen; false (drawing
// nothing) on this machine's view.
bool showWorldTable();
// The two labels at the screen's top, the one shown on paper.
void drawWorldTabs();
// The player's line from the world table's last answer, over the menu and the high-score screen.
void drawWorldLine();
// The next visit to the table opens on this machine's view.
void leaveWorldTable();
// Releases the view's font at the end of the game.
void freeWorldTableScreen();

struct WorldTableView {
    bool worldShown = false; // the world's rows are shown, not this machine's
};
extern WorldTableView worldTableView;
