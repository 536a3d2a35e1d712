// The machine's floor reaching up to the scores: the include graph must refuse it too.
#include "scores/table.h"
