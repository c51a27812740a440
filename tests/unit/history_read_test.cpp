// The history as readers find it.
#include "app/history_read.h"

#include <gtest/gtest.h>
