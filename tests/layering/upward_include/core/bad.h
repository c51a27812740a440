// The data model must not read files.
#include "textfiles/ranking_file.h"
