#include "app/entry_dates.h"
