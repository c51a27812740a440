#include "core/ranking_state.h"
