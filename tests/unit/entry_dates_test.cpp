#include "app/entry_dates.h"

#include <gtest/gtest.h>
