// A play file that reaches up to a screen: the include graph must refuse it.
#include "screens/menu.h"
