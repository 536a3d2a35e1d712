"""The colours every Nubelora picture shares, so the whole game keeps one look."""

WHITE = (255, 255, 255)          # the colour key: never used for anything visible
INK = (34, 30, 58)               # the one outline colour, a deep indigo

# Sky, top to horizon. The middle stays light so black menu text reads on it.
SKY_TOP = (104, 174, 238)
SKY_MID = (150, 204, 245)
SKY_LOW = (196, 228, 250)
SKY_HAZE = (214, 236, 250)
# Sprites are matted on this: the sky colour they are mostly seen against.
SKY_MATTE = SKY_MID

# Clouds are off-white, never pure white.
CLOUD = (243, 247, 252)
CLOUD_SHADE = (218, 230, 247)
OFF_WHITE = (247, 249, 252)      # eye glints, paper, feathers

# The heroes' bodies keep far (dE 40 and more) from every obstacle's, the coin's and the sky's
# colour, so a player finds them at a glance: no obstacle is mainly orange or lime.
# Hero 1: tangerine with a red scarf.
HERO1 = {"body": (255, 104, 16), "belly": (255, 196, 120), "scarf": (200, 30, 60),
         "cheek": (255, 150, 150), "tuft": (230, 76, 8)}
# Hero 2: the same hero in lime with a purple scarf.
HERO2 = {"body": (170, 230, 30), "belly": (230, 250, 160), "scarf": (130, 60, 200),
         "cheek": (255, 140, 170), "tuft": (120, 184, 16)}
WING = (246, 248, 252)
WING_SHADE = (200, 214, 240)

# Saturated fills for everything that flies in the hero's way, spread over the colour wheel
# (no family for more than a quarter of the obstacles) and clear of the heroes'.
RED = (228, 40, 90)
ORANGE = (255, 146, 40)
YELLOW = (255, 208, 56)
GOLD = (255, 196, 40)
GOLD_DARK = (214, 140, 20)
GREEN = (40, 156, 96)
TEAL = (36, 164, 170)
BLUE = (62, 128, 232)
PURPLE = (150, 92, 212)
PINK = (255, 118, 172)
BROWN = (162, 102, 58)
WOOD = (204, 144, 82)
STORM = (112, 118, 152)
