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

# Hero 1: sunny orange with a red scarf.
HERO1 = {"body": (255, 164, 44), "belly": (255, 214, 120), "scarf": (232, 58, 72),
         "cheek": (255, 112, 120), "tuft": (255, 124, 30)}
# Hero 2: the same hero in teal with a purple scarf.
HERO2 = {"body": (42, 196, 186), "belly": (150, 236, 222), "scarf": (150, 82, 214),
         "cheek": (255, 126, 168), "tuft": (24, 150, 150)}
WING = (246, 248, 252)
WING_SHADE = (200, 214, 240)

# Saturated fills for everything that flies in the hero's way.
RED = (238, 52, 72)
ORANGE = (255, 146, 40)
YELLOW = (255, 208, 56)
GOLD = (255, 196, 40)
GOLD_DARK = (214, 140, 20)
GREEN = (84, 196, 92)
BLUE = (62, 128, 232)
PURPLE = (150, 92, 212)
PINK = (255, 118, 172)
BROWN = (162, 102, 58)
WOOD = (204, 144, 82)
STORM = (112, 118, 152)
