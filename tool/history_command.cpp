// history: the lines of the history beside rkg.s, newest first.
#include "tool/commands.h"
